// The component model: TObject, TPersistent, TComponent (ownership, names, loading state, free
// notification), method closures (events), and what each class publishes for form streams: its
// properties, events, methods and fields, one typed entry each (see "published entries" below).
#pragma once
#include <any>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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
using TIdents = std::span<const TIdentValue>;

enum class TPropKind { Integer, Boolean, String, Enum, Set, Class, Method, Binary };

// The type of an event: what a published method must be to be bound to it.
struct TMethodType {
    const char* name;  // "TNotifyEvent", "TMouseEvent"
};
// Each closure type that events are published with names itself by a specialisation.
template <typename Closure>
struct TClosureName;
template <>
struct TClosureName<TNotifyEvent> {
    static constexpr const char* value = "TNotifyEvent";
};

struct TPropInfo;
using TPropWriter = void (*)(TPersistent& target, const TPropInfo& property, const TPropValue& value);
using TPropObject = TPersistent& (*)(TPersistent& target);
using TEventAssign = void (*)(TPersistent& target, const std::any& closure);

struct TPropInfo {
    const char* name;
    TPropKind kind;
    // Writes a stream value; throws EReadError when the value does not fit the property.
    TPropWriter write = nullptr;
    // Class properties: the nested object whose own properties follow as "Name.Sub".
    TPropObject object = nullptr;
    // Events: the type of method they take, and how a closure of that type is stored.
    const TMethodType* methodType = nullptr;
    TEventAssign assign = nullptr;
    TIdents idents;                            // Enum and Set names; Integer names (colours, cursors)
    std::optional<std::int64_t> defaultValue;  // what a form writer leaves out; reading never applies it

    constexpr TPropInfo Default(std::int64_t value) const {
        TPropInfo p = *this;
        p.defaultValue = value;
        return p;
    }
};

// A published method of a form: bound by name to event properties while the form is read.
struct TMethodInfo {
    const char* name;
    const TMethodType* type;
    std::any (*closure)(TComponent& root);  // the method bound to the form, as a closure of its type
};

// A published field of a form: set to the component of the same name when a stream creates it.
struct TFieldInfo {
    const char* name;
    void (*set)(TComponent& root, TComponent& value);  // EReadError when the component has another class
};

// What a class publishes. The tables continue in the parent's: the parent's properties, methods and
// fields are the class's too, and in type-information order the parent's properties come first.
struct TClassInfo {
    const char* name;
    const TClassInfo* parent = nullptr;
    std::vector<TPropInfo> properties;  // its own published properties, in type-information order
    TComponent* (*create)(TComponent* owner) = nullptr;  // nullptr: not creatable from a stream
    std::vector<TMethodInfo> methods;
    std::vector<TFieldInfo> fields;

    const TPropInfo* FindProperty(std::string_view name) const;
    const TMethodInfo* FindMethod(std::string_view name) const;
    const TFieldInfo* FindField(std::string_view name) const;
};

// The class registry a stream reader finds component classes in.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name);

// ----- objects and components -----

class TObject {
public:
    virtual ~TObject() = default;
    static const TClassInfo& Class();
    virtual const TClassInfo& ClassInfo() const { return Class(); }
    const char* ClassName() const { return ClassInfo().name; }
    // Runs once construction has finished, before the creator gets the object.
    virtual void AfterConstruction() {}
};

class TPersistent : public TObject {
public:
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
};

enum TComponentStateFlag : unsigned { csLoading = 1, csReading = 2, csDestroying = 4, csDesigning = 8 };
enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }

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
    // A component that carries pictures enlarges them by num / den for a screen of higher resolution.
    virtual void ScalePictures(int num, int den) {
        (void)num;
        (void)den;
    }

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

// ----- published entries: one line for each property, event, method and field a class publishes -----
//   Prop<&TLabel::SetAutoSize>("AutoSize")            a property written through its setter; the
//                                                     setter's parameter gives the kind: bool, int
//                                                     (named values allowed), an enumeration (named
//                                                     values only), unsigned (a set of named bits),
//                                                     std::string, bytes, or a component of the same
//                                                     owner, named by the stream
//   Prop<&TControl::SetLeft, CheckCoordinate>("Left") the same, the value checked first
//   Object<&TControl::Font>("Font")                   a nested object: "Font.Height" and so on
//   Ignored<int>("Left")                              stored, read, and without effect
//   Event<&TControl::OnClick>("OnClick")              an event, bound to a published method by name
//   Method<&TForm1::HotSpot1Click>("HotSpot1Click")   a published method of a form
//   Field<&TForm1::HotSpot1>("HotSpot1")              a published field of a form
//   Creator<TLabel>                                   how a stream makes a component of the class

template <typename Closure>
inline constexpr TMethodType kMethodType{TClosureName<Closure>::value};

namespace published {

template <typename Setter>
struct SetterTraits;
template <typename C, typename V>
struct SetterTraits<void (C::*)(V)> {
    using Class = C;
    using Value = std::remove_cvref_t<V>;
};

template <typename Getter>
struct GetterTraits;
template <typename C, typename R>
struct GetterTraits<R& (C::*)()> {
    using Class = C;
};

template <typename Member>
struct FieldTraits;
template <typename C, typename T>
struct FieldTraits<T C::*> {
    using Class = C;
    using Value = T;
};

template <typename Method>
struct MethodTraits;
template <typename C, typename... Args>
struct MethodTraits<void (C::*)(Args...)> {
    using Class = C;
    using Closure = TClosure<Args...>;
};

// The value of a stream entry as the property's type; EReadError when it does not fit.
std::int64_t ReadInteger(const TPropInfo& p, const TPropValue& v);  // a number or a named value
std::int64_t ReadEnum(const TPropInfo& p, const TPropValue& v);     // a named value
unsigned ReadSet(const TPropInfo& p, const TPropValue& v);
bool ReadBoolean(const TPropInfo& p, const TPropValue& v);
const std::string& ReadString(const TPropInfo& p, const TPropValue& v);
std::span<const std::uint8_t> ReadBinary(const TPropInfo& p, const TPropValue& v);
// The component of self's owner that the stream names; nullptr when there is none.
TComponent* FindReference(const TComponent& self, const TPropValue& v);
[[noreturn]] void WrongValue(const TPropInfo& p);

template <typename V>
constexpr TPropKind KindOf() {
    if constexpr (std::is_same_v<V, bool>)
        return TPropKind::Boolean;
    else if constexpr (std::is_enum_v<V>)
        return TPropKind::Enum;
    else if constexpr (std::is_same_v<V, unsigned>)
        return TPropKind::Set;
    else if constexpr (std::is_integral_v<V>)
        return TPropKind::Integer;
    else if constexpr (std::is_same_v<V, std::string>)
        return TPropKind::String;
    else if constexpr (std::is_same_v<V, std::span<const std::uint8_t>>)
        return TPropKind::Binary;
    else {
        static_assert(std::is_pointer_v<V>, "a published property takes a value or a component");
        return TPropKind::Class;
    }
}

template <typename V>
V ReadValue(const TPropInfo& p, const TPropValue& v) {
    constexpr TPropKind kind = KindOf<V>();
    if constexpr (kind == TPropKind::Boolean)
        return ReadBoolean(p, v);
    else if constexpr (kind == TPropKind::Enum)
        return V(ReadEnum(p, v));
    else if constexpr (kind == TPropKind::Set)
        return ReadSet(p, v);
    else if constexpr (kind == TPropKind::Integer)
        return V(ReadInteger(p, v));
    else if constexpr (kind == TPropKind::String)
        return ReadString(p, v);
    else
        return ReadBinary(p, v);
}

template <auto Setter, auto... Checks>
void Write(TPersistent& target, const TPropInfo& p, const TPropValue& v) {
    using Traits = SetterTraits<decltype(Setter)>;
    using V = typename Traits::Value;
    auto& self = static_cast<typename Traits::Class&>(target);
    if constexpr (std::is_pointer_v<V>) {
        auto* component = dynamic_cast<V>(FindReference(self, v));
        if (!component) WrongValue(p);
        (self.*Setter)(component);
    } else {
        V value = ReadValue<V>(p, v);
        (Checks(p.name, value), ...);
        (self.*Setter)(value);
    }
}

template <typename V>
void Drop(TPersistent&, const TPropInfo& p, const TPropValue& v) {
    (void)ReadValue<V>(p, v);
}

template <auto Getter>
TPersistent& Nested(TPersistent& target) {
    return (static_cast<typename GetterTraits<decltype(Getter)>::Class&>(target).*Getter)();
}

template <auto Member>
void Assign(TPersistent& target, const std::any& closure) {
    using Traits = FieldTraits<decltype(Member)>;
    static_cast<typename Traits::Class&>(target).*Member =
        std::any_cast<const typename Traits::Value&>(closure);
}

template <auto M>
std::any Bind(TComponent& root) {
    using Traits = MethodTraits<decltype(M)>;
    return Traits::Closure::template Bind<M>(&static_cast<typename Traits::Class&>(root));
}

[[noreturn]] void WrongFieldClass(const TComponent& value);

template <auto Member>
void SetField(TComponent& root, TComponent& value) {
    using Traits = FieldTraits<decltype(Member)>;
    auto* typed = dynamic_cast<typename Traits::Value>(&value);
    if (!typed) WrongFieldClass(value);
    static_cast<typename Traits::Class&>(root).*Member = typed;
}

}  // namespace published

template <auto Setter, auto... Checks>
constexpr TPropInfo Prop(const char* name, TIdents idents = {}) {
    using V = typename published::SetterTraits<decltype(Setter)>::Value;
    return {.name = name,
            .kind = published::KindOf<V>(),
            .write = &published::Write<Setter, Checks...>,
            .idents = idents};
}

template <typename V>
constexpr TPropInfo Ignored(const char* name) {
    return {.name = name, .kind = published::KindOf<V>(), .write = &published::Drop<V>};
}

template <auto Getter>
constexpr TPropInfo Object(const char* name) {
    return {.name = name, .kind = TPropKind::Class, .object = &published::Nested<Getter>};
}

template <auto Member>
constexpr TPropInfo Event(const char* name) {
    using Closure = typename published::FieldTraits<decltype(Member)>::Value;
    return {.name = name,
            .kind = TPropKind::Method,
            .methodType = &kMethodType<Closure>,
            .assign = &published::Assign<Member>};
}

template <auto M>
constexpr TMethodInfo Method(const char* name) {
    return {name, &kMethodType<typename published::MethodTraits<decltype(M)>::Closure>, &published::Bind<M>};
}

template <auto Member>
constexpr TFieldInfo Field(const char* name) {
    return {name, &published::SetField<Member>};
}

template <typename T>
TComponent* Creator(TComponent* owner) {
    return new T(owner);
}

}  // namespace vcl
