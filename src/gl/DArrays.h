// TDArray and its typed variants: growable arrays of fixed-size elements that
// hold vertex data in the packed layout OpenGL takes without conversion.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "gl/VectorMath.h"

namespace calidor {

class TDArray {
public:
    explicit TDArray(int32_t elementSize = 1) : elementSize_(elementSize) {}
    virtual ~TDArray() = default;
    TDArray(const TDArray&) = delete;
    TDArray& operator=(const TDArray&) = delete;

    int32_t Count() const { return count_; }
    int32_t ElementSize() const { return elementSize_; }
    // The packed elements (nullptr when empty).
    void* Data() const { return data_.get(); }

    // Copy one element out or in; an index outside 0..Count-1 raises
    // "TDArray GetItem: index out of bounds." (or the SetItem one).
    void GetItem(int32_t index, void* element) const;
    void SetItem(int32_t index, const void* element);
    // Adds n zero elements (n <= 0: nothing).
    void Grow(int32_t n);
    // Removes n elements from the end (n <= 0: nothing; all of them: empty).
    void Shrink(int32_t n);
    // Grows or shrinks to exactly n elements; 0 frees the block.
    void SetCount(int32_t n);

protected:
    uint8_t* Bytes() const { return data_.get(); }
    // Replaces the contents with n elements copied from `source`.
    void AssignBytes(const void* source, int32_t n);

private:
    void Resize(int32_t n);
    std::unique_ptr<uint8_t[]> data_;
    int32_t count_ = 0;
    int32_t elementSize_;
};

// The common part of the typed arrays: typed element access and the data.
template <typename T>
class TTypedDArray : public TDArray {
public:
    TTypedDArray() : TDArray(sizeof(T)) {}
    T* Items() const { return reinterpret_cast<T*>(Bytes()); }
    T Get(int32_t index) const {
        T value{};
        GetItem(index, &value);
        return value;
    }
    void Set(int32_t index, const T& value) { SetItem(index, &value); }
    T& operator[](int32_t index) { return Items()[index]; }
    const T& operator[](int32_t index) const { return Items()[index]; }
};

class TGLVectorDArray : public TTypedDArray<TVector> {
public:
    void SetVector(int32_t index, float x, float y, float z) { Set(index, TVector{x, y, z}); }
    // Count := n / 3, element i := values 3i, 3i+1, 3i+2.
    void Assign(const float* values, int32_t n);
    void Assign(const TGLVectorDArray& other) { AssignBytes(other.Data(), other.Count()); }
    // Every element := (0, 0, 0).
    void Clear();
};

class TGLColorDArray : public TTypedDArray<TPackedColor> {};

class TGLTextureCoordDArray : public TTypedDArray<TTexCoord> {
public:
    void SetCoord(int32_t index, float u, float v) { Set(index, TTexCoord{u, v}); }
    // Count := n / 2.
    void Assign(const float* values, int32_t n);
};

class TGLIndexDArray : public TTypedDArray<uint16_t> {
public:
    void Assign(const uint16_t* indices, int32_t n) { AssignBytes(indices, n); }
};

}  // namespace calidor
