/*
 * Edits the stack over a vector of owning pointers: a null layer is refused with Error, an index
 * out of range gives null or false rather than throwing (Insert clamps it instead), and Clone
 * deep-copies through each layer's own Clone.
 */
#include "core/layers/layer_list.h"

#include <algorithm>
#include <utility>

#include "core/base/error.h"

namespace lumetra::layers {

Layer& LayerList::Add(std::unique_ptr<Layer> layer) {
    if (!layer) throw Error("Cannot add an empty layer.");
    layers_.push_back(std::move(layer));
    return *layers_.back();
}

Layer& LayerList::Insert(size_t index, std::unique_ptr<Layer> layer) {
    if (!layer) throw Error("Cannot add an empty layer.");
    // An index past the end appends, so on a 3-layer list both Insert(3, l) and Insert(99, l) put
    // the layer at index 3.
    index = std::min(index, layers_.size());
    return **layers_.insert(layers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
}

std::unique_ptr<Layer> LayerList::Take(size_t index) {
    if (index >= layers_.size()) return nullptr;
    std::unique_ptr<Layer> taken = std::move(layers_[index]);
    layers_.erase(layers_.begin() + static_cast<std::ptrdiff_t>(index));
    return taken;
}

std::unique_ptr<Layer> LayerList::Replace(size_t index, std::unique_ptr<Layer> layer) {
    if (!layer) throw Error("Cannot add an empty layer.");
    if (index >= layers_.size()) return nullptr;
    // After the swap the parameter holds the old layer, which goes back to the caller instead of
    // being freed here.
    std::swap(layers_[index], layer);
    return layer;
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
