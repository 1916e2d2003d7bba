// Marks read by the class-table generator. They expand to clang annotations and cost nothing at run
// time.
//
//   class VELK_REFLECT Castle : public Component { ... };   // described, bound for scripts,
//   patchable VELK_FIELD Weak<CanvasGroup> _group;                    // serialised (and visible to
//   scripts) VELK_NATIVE void Internal();                            // public, but not bound
#pragma once

#if defined(__clang__)
#define VELK_REFLECT __attribute__((annotate("velk:reflect")))
#define VELK_FIELD [[clang::annotate("velk:field")]]
#define VELK_NATIVE [[clang::annotate("velk:native")]]
#else
#define VELK_REFLECT
#define VELK_FIELD
#define VELK_NATIVE
#endif
