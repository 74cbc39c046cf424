// The platform's exceptions. Each carries its message and remembers the code address that raised it,
// which the start-up error box reports as an offset from the module's base. They derive from
// std::exception, so that one handler takes them and the C++ runtime's own alike.
#pragma once
#include <exception>
#include <string>

namespace vcl {

class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    virtual const char* ClassName() const { return "Exception"; }
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    const void* Address() const { return address_; }

private:
    std::string message_;
    const void* address_;
};

// A class name and a base class: neither can stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VCL_EXCEPTION(Name, Base)                                \
    class Name : public Base {                                   \
    public:                                                      \
        using Base::Base;                                        \
        const char* ClassName() const override { return #Name; } \
    }
// NOLINTEND(bugprone-macro-parentheses)

VCL_EXCEPTION(EAbort, Exception);  // the silent exception: reported nowhere
VCL_EXCEPTION(EResNotFound, Exception);
VCL_EXCEPTION(EStreamError, Exception);
VCL_EXCEPTION(EReadError, EStreamError);
VCL_EXCEPTION(EInvalidOperation, Exception);
VCL_EXCEPTION(EOutOfResources, Exception);
VCL_EXCEPTION(EInvalidGraphic, Exception);
VCL_EXCEPTION(EConvertError, Exception);

// Formats a message with one %s placeholder, as the platform's resource strings have.
std::string FormatMessage(const char* pattern, const std::string& arg);

// The text an exception box shows: the message, with a full stop added when it is not empty and its
// last character's code is greater than that of ".".
std::string ExceptionBoxText(const std::string& message);

// The class name an exception box reports: the platform's own name for its exceptions, the C++ name
// ("std::bad_alloc") for any other.
std::string ExceptionClassName(const std::exception& e);

// The text of the box shown when an exception escapes start-up. Exceptions of other libraries carry
// no raising address: theirs is reported as 00000000.
std::string ApplicationErrorText(const std::exception& e);
// The same for the exception being handled, which need not be a std::exception at all.
std::string ApplicationErrorText(std::exception_ptr error);

}  // namespace vcl
