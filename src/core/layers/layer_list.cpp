#include "core/layers/layer_list.h"

#include <algorithm>
#include <utility>

#include "core/base/error.h"

namespace lumetra::layers {

TLayer& LayerList::Add(std::unique_ptr<TLayer> layer) {
    if (!layer) throw Error("Cannot add an empty layer.");
    layers_.push_back(std::move(layer));
    return *layers_.back();
}

bool LayerList::Remove(size_t index) {
    if (index >= layers_.size()) return false;
    layers_.erase(layers_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool LayerList::Swap(size_t a, size_t b) {
    if (a >= layers_.size() || b >= layers_.size()) return false;
    std::swap(layers_[a], layers_[b]);
    return true;
}

LayerList LayerList::Clone() const {
    LayerList copy;
    copy.layers_.reserve(layers_.size());
    for (const auto& layer : layers_) copy.layers_.push_back(layer->Clone());
    return copy;
}

size_t LayerList::CountOf(int32_t id) const {
    return static_cast<size_t>(
        std::count_if(layers_.begin(), layers_.end(), [id](const auto& l) { return l->ID == id; }));
}

}  // namespace lumetra::layers
