// The component model: TObject, TPersistent, TComponent (ownership, names, loading state, free
// notification), method closures (events), and the published-property tables that form streams are
// read through.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/SysUtils.h"

namespace vcl {

class TObject;
class TPersistent;
class TComponent;

// ----- events: a method bound to an object -----

template <typename... Args>
class TClosure {
public:
    using Thunk = void (*)(void*, Args...);
    TClosure() = default;
    TClosure(void* object, Thunk thunk) : object_(object), thunk_(thunk) {}

    template <auto Method, typename C>
    static TClosure Bind(C* object) {
        return TClosure(object, [](void* o, Args... a) { (static_cast<C*>(o)->*Method)(a...); });
    }

    explicit operator bool() const { return thunk_ != nullptr; }
    void operator()(Args... args) const {
        if (thunk_) thunk_(object_, args...);
    }
    void* Object() const { return object_; }
    friend bool operator==(const TClosure&, const TClosure&) = default;

private:
    void* object_ = nullptr;
    Thunk thunk_ = nullptr;
};

using TNotifyEvent = TClosure<TObject*>;

// ----- published properties -----

// A property value as a form stream holds it.
struct TPropValue {
    enum class Kind { Int, Bool, String, Ident, Set, Binary };
    Kind kind = Kind::Int;
    std::int64_t i = 0;
    bool b = false;
    std::string s;  // String and Ident
    std::vector<std::string> set;
    std::span<const std::uint8_t> bytes;  // part of the stream being read, valid while it is applied
};

// Names for the values of an enumerated or integer property ("bsDialog", "clYellow", "crHandPoint").
struct TIdentValue {
    const char* name;
    std::int64_t value;
};

enum class TPropKind { Integer, Boolean, String, Enum, Set, Class, Method, Binary };

struct TPropInfo {
    const char* name;
    TPropKind kind;
    // Writes a stream value; throws EReadError when the value does not fit the property.
    std::function<void(TPersistent&, const TPropValue&)> write;
    // Class properties: the nested object whose own properties follow as "Name.Sub".
    std::function<TPersistent*(TPersistent&)> object;
    std::vector<TIdentValue> idents;  // Enum and Set names; Integer names (colours, cursors)
    bool hasDefault = false;
    std::int64_t defaultValue = 0;  // what a form writer leaves out; reading never applies it
    const char* methodType = nullptr;  // Method: "TNotifyEvent", "TMouseEvent"
};

// A published method of a form: bound by name to event properties while the form is read.
struct TMethodInfo {
    const char* name;
    const char* type;  // "TNotifyEvent" or "TMouseEvent"
    std::function<void(TComponent& component, const TPropInfo& event, TComponent& root)> bind;
};

struct TClassInfo {
    const char* name;
    const TClassInfo* parent;
    std::vector<TPropInfo> properties;  // published, in type-information order
    std::function<TComponent*(TComponent* owner)> create;  // nullptr: not creatable from a stream
    std::vector<TMethodInfo> methods;
    // Fields set to the component of the same name when a stream creates it.
    std::vector<std::pair<const char*, std::function<void(TComponent& root, TComponent* value)>>> fields;

    const TPropInfo* FindProperty(std::string_view name) const;
    const TMethodInfo* FindMethod(std::string_view name) const;
    bool InheritsFrom(const TClassInfo& other) const;
};

// The class registry a stream reader finds component classes in.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name);

// ----- objects and components -----

class TObject {
public:
    virtual ~TObject() = default;
    virtual const TClassInfo& ClassInfo() const;
    const char* ClassName() const { return ClassInfo().name; }
    // Runs once construction has finished, before the creator gets the object.
    virtual void AfterConstruction() {}
};

class TPersistent : public TObject {
public:
    const TClassInfo& ClassInfo() const override;
};

enum TComponentStateFlag : unsigned { csLoading = 1, csReading = 2, csDestroying = 4, csDesigning = 8 };
enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const TClassInfo& ClassInfo() const override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int i) const { return components_[i]; }
    TComponent* FindComponent(std::string_view name) const;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    unsigned ComponentState() const { return state_; }
    bool Loading() const { return state_ & csLoading; }
    void SetLoading(bool on) { on ? state_ |= csLoading : state_ &= ~unsigned(csLoading); }
    bool Destroying() const { return state_ & csDestroying; }

    // The other component is told through Notification(this, opRemove) when this one goes.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // End-of-loading notification.
    virtual void Loaded() { SetLoading(false); }
    // Runs when a stream has created every component of this root, before the Loaded notifications.
    virtual void ReadingFinished() {}

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    void Destroying_() { state_ |= csDestroying; }

private:
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::string name_;
    int tag_ = 0;
    unsigned state_ = 0;
};

// Property descriptors shared by many classes.
namespace props {
TPropInfo Integer(const char* name, std::function<void(TPersistent&, int)> set,
                  std::vector<TIdentValue> idents = {});
TPropInfo Boolean(const char* name, std::function<void(TPersistent&, bool)> set);
TPropInfo String(const char* name, std::function<void(TPersistent&, const std::string&)> set);
TPropInfo Enum(const char* name, std::vector<TIdentValue> idents, std::function<void(TPersistent&, int)> set);
TPropInfo Set(const char* name, std::vector<TIdentValue> idents, std::function<void(TPersistent&, unsigned)> set);
TPropInfo Object(const char* name, std::function<TPersistent*(TPersistent&)> get);
TPropInfo Binary(const char* name, std::function<void(TPersistent&, std::span<const std::uint8_t>)> set);
TPropInfo WithDefault(TPropInfo p, std::int64_t value);
const TPropInfo& Name();
const TPropInfo& Tag();
}  // namespace props

template <typename T>
T& As(TPersistent& p) {
    return static_cast<T&>(p);
}

}  // namespace vcl
