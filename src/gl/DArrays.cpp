// TDArray: the growable packed arrays of vertex data.
#include "gl/DArrays.h"

#include <algorithm>

#include "core/Error.h"

namespace calidor {

void TDArray::GetItem(int32_t index, void* element) const {
    if (index < 0 || index >= count_) throw Error("TDArray GetItem: index out of bounds.");
    std::memcpy(element, data_.get() + static_cast<size_t>(index) * elementSize_, elementSize_);
}

void TDArray::SetItem(int32_t index, const void* element) {
    if (index < 0 || index >= count_) throw Error("TDArray SetItem: index out of bounds.");
    std::memcpy(data_.get() + static_cast<size_t>(index) * elementSize_, element, elementSize_);
}

void TDArray::Resize(int32_t n) {
    // Same count keeps the block as is; any n ≤ 0 frees it, so Data() is nullptr whenever Count()
    // is 0.
    if (n == count_) return;
    if (n <= 0) {
        data_.reset();
        count_ = 0;
        return;
    }
    // A new zero-filled block with the old elements copied in.
    auto block = std::make_unique<uint8_t[]>(static_cast<size_t>(n) * elementSize_);
    // Copies min(n, count_) elements. Growing 5 → 8 keeps 5 and leaves elements 5..7 zero, and
    // shrinking drops the tail.
    if (data_) std::memcpy(block.get(), data_.get(), static_cast<size_t>(std::min(n, count_)) * elementSize_);
    data_ = std::move(block);
    count_ = n;
}

void TDArray::Grow(int32_t n) {
    if (n > 0) Resize(count_ + n);
}

void TDArray::Shrink(int32_t n) {
    // Clamped at zero, so Shrink(7) on 5 elements empties the array.
    if (n > 0) Resize(std::max(count_ - n, 0));
}

void TDArray::SetCount(int32_t n) { Resize(std::max(n, 0)); }

void TDArray::AssignBytes(const void* source, int32_t n) {
    // Emptying first makes SetCount(n) build a fresh zero block instead of keeping old elements.
    // With a null source the n elements stay zero.
    SetCount(0);
    SetCount(n);
    if (n > 0 && source) std::memcpy(data_.get(), source, static_cast<size_t>(n) * elementSize_);
}

// Whole vectors only: n = 7 gives 2 elements and the seventh float is ignored.
void TGLVectorDArray::Assign(const float* values, int32_t n) { AssignBytes(values, std::max(n, 0) / 3); }

void TGLVectorDArray::Clear() {
    // Guarded because Data() is nullptr on an empty array.
    if (Count() > 0) std::memset(Data(), 0, static_cast<size_t>(Count()) * ElementSize());
}

void TGLTextureCoordDArray::Assign(const float* values, int32_t n) { AssignBytes(values, std::max(n, 0) / 2); }

}  // namespace calidor
