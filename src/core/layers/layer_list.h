#pragma once
// LayerList: the ordered stack of a design. Index 0 is applied first and so lies lowest in the picture. The
// list owns its layers; removing one frees it.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/layers/layer.h"

namespace lumetra::layers {

class LayerList {
public:
    // Appends at the top of the stack and returns the layer.
    Layer& Add(std::unique_ptr<Layer> layer);
    // Puts a layer at index (Count() appends); the layers from there on move up one. Returns the layer.
    Layer& Insert(size_t index, std::unique_ptr<Layer> layer);
    // Takes the layer at index out of the stack and hands it over; null for an index out of range.
    std::unique_ptr<Layer> Take(size_t index);
    // Puts a layer in place of the one at index and hands the old one over; null (and nothing changed) for
    // an index out of range.
    std::unique_ptr<Layer> Replace(size_t index, std::unique_ptr<Layer> layer);
    // Frees the layer at index; an index out of range changes nothing and returns false.
    bool Remove(size_t index);
    // Swaps two layers (the editor moves a layer by swapping neighbours); false when an index is out of range.
    bool Swap(size_t a, size_t b);
    void Clear() { layers_.clear(); }
    // A deep copy of every layer, pictures included: batch workers and the full-size preview compose a copy
    // of the live stack.
    LayerList Clone() const;

    size_t Count() const { return layers_.size(); }
    bool empty() const { return layers_.empty(); }
    Layer& operator[](size_t index) { return *layers_.at(index); }
    const Layer& operator[](size_t index) const { return *layers_.at(index); }
    // Number of layers of one kind (the editor allows at most one of kinds 2 … 5).
    size_t CountOf(int32_t id) const;

    auto begin() { return layers_.begin(); }
    auto end() { return layers_.end(); }
    auto begin() const { return layers_.begin(); }
    auto end() const { return layers_.end(); }

private:
    std::vector<std::unique_ptr<Layer>> layers_;
};

}  // namespace lumetra::layers
