// The exceptions of the engine. Bad references, indices, keys and casts throw; the frame's guards
// log them and go on. Script errors cross into native code as `ScriptError` and back with their
// traceback.
#pragma once

#include <stdexcept>
#include <string>

namespace velk {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#define VELK_ERROR_KIND(Name)                                                         \
  /* NOLINTNEXTLINE(bugprone-macro-parentheses): a class name takes no parentheses */ \
  class Name : public Error {                                                         \
   public:                                                                            \
    using Error::Error;                                                               \
  }

/// A destroyed or empty reference was used.
VELK_ERROR_KIND(NullReferenceError);
/// An index outside its container.
VELK_ERROR_KIND(IndexError);
/// A key that the map does not hold.
VELK_ERROR_KIND(KeyError);
/// An object of another type than asked for.
VELK_ERROR_KIND(CastError);
/// An argument that the operation cannot take.
VELK_ERROR_KIND(ArgumentError);
/// A number that does not fit the type it is converted to.
VELK_ERROR_KIND(OverflowError);
/// Text that cannot be parsed or a format that does not match its arguments.
VELK_ERROR_KIND(FormatError);
/// A file, stream or archive that cannot be read or written, or whose content is damaged.
VELK_ERROR_KIND(IoError);
/// An operation that is not valid in the object's present state.
VELK_ERROR_KIND(StateError);
/// An error raised by a script, with its traceback in the message.
VELK_ERROR_KIND(ScriptError);

#undef VELK_ERROR_KIND

/// Throws `IndexError` unless 0 <= index < size.
inline void CheckIndex(long long index, size_t size, const char* what = "index") {
  if (index < 0 || static_cast<size_t>(index) >= size) {
    throw IndexError(std::string(what) + " " + std::to_string(index) + " is outside 0.." +
                     std::to_string(static_cast<long long>(size) - 1));
  }
}

}  // namespace velk
