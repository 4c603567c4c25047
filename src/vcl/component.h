#pragma once

#include <functional>

#include "vcl/exception.h"

namespace tideload {

// Root of the component classes; event handlers receive their sender as a
// TObject*.
class TObject {
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// The plain event: handlers receive the object that raised it.
using TNotifyEvent = std::function<void(TObject* sender)>;

// An object whose published values can be copied from another with Assign.
class TPersistent : public TObject {
  public:
    // Classes that know how to copy from `source` override this; the base
    // refuses, as nothing says how to copy between unrelated kinds.
    virtual void Assign(const TPersistent& source) {
        static_cast<void>(source);
        throw Exception("Cannot assign");
    }
};

// A component with an owner (the window or application that keeps it).
// Ownership of the memory stays with the C++ code that created it.
class TComponent : public TPersistent {
  public:
    explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}

    TComponent* Owner() const { return owner_; }

  private:
    TComponent* owner_;
};

}  // namespace tideload
