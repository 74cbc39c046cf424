// The component model: ownership, names, free notification, the class registry and the shared
// property descriptors.
#include "vcl/Classes.h"

#include <algorithm>
#include <cctype>

namespace vcl {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::vector<const TClassInfo*>& Registry() {
    static std::vector<const TClassInfo*> classes;
    return classes;
}

[[noreturn]] void WrongValue(const char* property) {
    throw EReadError(std::string("Invalid property value for ") + property);
}

int IdentToInt(const TPropInfo& p, const TPropValue& v) {
    if (v.kind == TPropValue::Kind::Int) return int(v.i);
    if (v.kind == TPropValue::Kind::Ident)
        for (const TIdentValue& id : p.idents)
            if (SameText(id.name, v.s)) return int(id.value);
    if (v.kind == TPropValue::Kind::Ident)
        throw EReadError("Invalid property value " + v.s + " for " + p.name);
    WrongValue(p.name);
}

}  // namespace

const TPropInfo* TClassInfo::FindProperty(std::string_view wanted) const {
    for (const TClassInfo* c = this; c; c = c->parent)
        for (const TPropInfo& p : c->properties)
            if (SameText(p.name, wanted)) return &p;
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view wanted) const {
    for (const TClassInfo* c = this; c; c = c->parent)
        for (const TMethodInfo& m : c->methods)
            if (SameText(m.name, wanted)) return &m;
    return nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->parent)
        if (c == &other) return true;
    return false;
}

void RegisterClass(const TClassInfo& info) {
    if (!FindClass(info.name)) Registry().push_back(&info);
}

const TClassInfo* FindClass(std::string_view name) {
    for (const TClassInfo* c : Registry())
        if (SameText(c->name, name)) return c;
    return nullptr;
}

const TClassInfo& TObject::ClassInfo() const {
    static const TClassInfo info{"TObject", nullptr, {}, nullptr, {}, {}};
    return info;
}

const TClassInfo& TPersistent::ClassInfo() const {
    static const TClassInfo info{"TPersistent", &TObject::ClassInfo(), {}, nullptr, {}, {}};
    return info;
}

const TClassInfo& TComponent::ClassInfo() const {
    static const TClassInfo info{"TComponent", &TPersistent::ClassInfo(), {props::Name(), props::Tag()},
                                 nullptr, {}, {}};
    return info;
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying_();
    // Tell the components that asked; they drop their references to this one.
    for (TComponent* c : std::vector<TComponent*>(freeNotifies_)) {
        c->RemoveFreeNotification(this);
        c->Notification(this, TOperation::opRemove);
    }
    // Owned components go in reverse order of creation.
    while (!components_.empty()) delete components_.back();
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::SetName(const std::string& name) { name_ = name; }

void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
        freeNotifies_.push_back(other);
    if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) == other->freeNotifies_.end())
        other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    std::erase(freeNotifies_, other);
    std::erase(other->freeNotifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove)
        for (TComponent* c : components_) c->Notification(component, operation);
}

void TComponent::InsertComponent(TComponent* c) {
    c->owner_ = this;
    components_.push_back(c);
}

void TComponent::RemoveComponent(TComponent* c) {
    std::erase(components_, c);
    c->owner_ = nullptr;
}

namespace props {

TPropInfo Integer(const char* name, std::function<void(TPersistent&, int)> set, std::vector<TIdentValue> idents) {
    TPropInfo p{name, TPropKind::Integer, nullptr, nullptr, std::move(idents)};
    p.write = [set, name, ids = p.idents](TPersistent& o, const TPropValue& v) {
        TPropInfo probe{name, TPropKind::Integer, nullptr, nullptr, ids};
        set(o, IdentToInt(probe, v));
    };
    return p;
}

TPropInfo Boolean(const char* name, std::function<void(TPersistent&, bool)> set) {
    TPropInfo p{name, TPropKind::Boolean};
    p.write = [set, name](TPersistent& o, const TPropValue& v) {
        if (v.kind != TPropValue::Kind::Bool) WrongValue(name);
        set(o, v.b);
    };
    return p;
}

TPropInfo String(const char* name, std::function<void(TPersistent&, const std::string&)> set) {
    TPropInfo p{name, TPropKind::String};
    p.write = [set, name](TPersistent& o, const TPropValue& v) {
        if (v.kind != TPropValue::Kind::String) WrongValue(name);
        set(o, v.s);
    };
    return p;
}

TPropInfo Enum(const char* name, std::vector<TIdentValue> idents, std::function<void(TPersistent&, int)> set) {
    TPropInfo p{name, TPropKind::Enum, nullptr, nullptr, std::move(idents)};
    p.write = [set, name, ids = p.idents](TPersistent& o, const TPropValue& v) {
        if (v.kind != TPropValue::Kind::Ident) WrongValue(name);
        TPropInfo probe{name, TPropKind::Enum, nullptr, nullptr, ids};
        set(o, IdentToInt(probe, v));
    };
    return p;
}

TPropInfo Set(const char* name, std::vector<TIdentValue> idents, std::function<void(TPersistent&, unsigned)> set) {
    TPropInfo p{name, TPropKind::Set, nullptr, nullptr, std::move(idents)};
    p.write = [set, name, ids = p.idents](TPersistent& o, const TPropValue& v) {
        if (v.kind != TPropValue::Kind::Set) WrongValue(name);
        unsigned bits = 0;
        TPropInfo probe{name, TPropKind::Set, nullptr, nullptr, ids};
        for (const std::string& element : v.set) {
            TPropValue id;
            id.kind = TPropValue::Kind::Ident;
            id.s = element;
            bits |= 1u << IdentToInt(probe, id);
        }
        set(o, bits);
    };
    return p;
}

TPropInfo Object(const char* name, std::function<TPersistent*(TPersistent&)> get) {
    TPropInfo p{name, TPropKind::Class};
    p.object = std::move(get);
    return p;
}

TPropInfo Binary(const char* name, std::function<void(TPersistent&, std::span<const std::uint8_t>)> set) {
    TPropInfo p{name, TPropKind::Binary};
    p.write = [set, name](TPersistent& o, const TPropValue& v) {
        if (v.kind != TPropValue::Kind::Binary) WrongValue(name);
        set(o, v.bytes);
    };
    return p;
}

TPropInfo WithDefault(TPropInfo p, std::int64_t value) {
    p.hasDefault = true;
    p.defaultValue = value;
    return p;
}

const TPropInfo& Name() {
    static const TPropInfo p = String("Name", [](TPersistent& o, const std::string& v) { As<TComponent>(o).SetName(v); });
    return p;
}

const TPropInfo& Tag() {
    static const TPropInfo p = Integer("Tag", [](TPersistent& o, int v) { As<TComponent>(o).SetTag(v); });
    return p;
}

}  // namespace props

}  // namespace vcl
