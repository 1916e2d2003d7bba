// Marks read by the class-table generator. They expand to clang annotations and cost nothing at run
// time.
//
//   class VELK_REFLECT Castle : public Component {};  // described, bound for scripts, patchable
//   VELK_FIELD Weak<CanvasGroup> _group;              // serialised (and visible to scripts)
//   VELK_NATIVE void Internal();                      // public, but not bound
//   VELK_PROPERTY static Castle* Instance();          // read as `Castle.Instance`
//   VELK_PROPERTY void SetAlpha(float alpha);         // with `GetAlpha`: the property `Alpha`
//   VELK_NAME("end") void End();                      // the name scripts use
//   bool Ray(Vector3 from, VELK_REF float& distance); // by-reference: taken and returned
//
// A non-const reference parameter of a value type is an out parameter (an extra result that the
// script does not pass) unless it is marked VELK_REF. An enumeration outside a marked class is
// described when a marked class uses it, or when it is marked itself: `enum class VELK_REFLECT E`.
#pragma once

#if defined(__clang__)
#define VELK_REFLECT __attribute__((annotate("velk:reflect")))
#define VELK_FIELD [[clang::annotate("velk:field")]]
#define VELK_NATIVE [[clang::annotate("velk:native")]]
#define VELK_PROPERTY [[clang::annotate("velk:property")]]
#define VELK_NAME(name) [[clang::annotate("velk:name=" name)]]
#define VELK_REF [[clang::annotate("velk:ref")]]
#define VELK_OUT [[clang::annotate("velk:out")]]
#else
#define VELK_REFLECT
#define VELK_FIELD
#define VELK_NATIVE
#define VELK_PROPERTY
#define VELK_NAME(name)
#define VELK_REF
#define VELK_OUT
#endif
