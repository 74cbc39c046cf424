// The component model: ownership, names, free notification, the class registry and the shared
// property descriptors.
#include "vcl/Classes.h"

#include <algorithm>

#include "win/Text.h"

namespace vcl {

namespace {

// Finds classes and their published entries by name, checks and converts stream values for the
// property writers, and keeps the ownership tree of components. A value from a stream reaches one
// of the Read functions through Write in the header, and comes back converted or ends in
// EReadError. Components enter their owner's list on construction and leave it on destruction. The
// registry is a function-local static, so it exists from its first use, even during static
// initialisation.
std::vector<const TClassInfo*>& Registry() {
    static std::vector<const TClassInfo*> classes;
    return classes;
}

const TIdentValue* FindIdent(const TPropInfo& p, std::string_view name) {
    for (const TIdentValue& id : p.idents)
        if (win::SameText(id.name, name)) return &id;
    return nullptr;
}

std::int64_t IdentValue(const TPropInfo& p, const std::string& name) {
    if (const TIdentValue* id = FindIdent(p, name)) return id->value;
    throw EReadError("Invalid property value " + name + " for " + p.name);
}

// Searches the class itself before its parents, so an entry that repeats an inherited name hides
// the inherited one.
template <typename T>
const T* FindByName(const TClassInfo* cls, std::vector<T> TClassInfo::*table, std::string_view wanted) {
    for (const TClassInfo* c = cls; c; c = c->parent)
        for (const T& entry : c->*table)
            if (win::SameText(entry.name, wanted)) return &entry;
    return nullptr;
}

}  // namespace

const TPropInfo* TClassInfo::FindProperty(std::string_view wanted) const {
    return FindByName(this, &TClassInfo::properties, wanted);
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view wanted) const {
    return FindByName(this, &TClassInfo::methods, wanted);
}

const TFieldInfo* TClassInfo::FindField(std::string_view wanted) const {
    return FindByName(this, &TClassInfo::fields, wanted);
}

void RegisterClass(const TClassInfo& info) {
    // The first registration of a name stays and later ones are ignored. Only the address is
    // stored, so info must outlive the registry.
    if (!FindClass(info.name)) Registry().push_back(&info);
}

const TClassInfo* FindClass(std::string_view name) {
    for (const TClassInfo* c : Registry())
        if (win::SameText(c->name, name)) return c;
    return nullptr;
}

const TClassInfo& TObject::Class() {
    static const TClassInfo info{.name = "TObject"};
    return info;
}

const TClassInfo& TPersistent::Class() {
    static const TClassInfo info{.name = "TPersistent", .parent = &TObject::Class()};
    return info;
}

const TClassInfo& TComponent::Class() {
    static const TClassInfo info{
        .name = "TComponent",
        .parent = &TPersistent::Class(),
        .properties = {Prop<&TComponent::SetName>("Name"), Prop<&TComponent::SetTag>("Tag")}};
    return info;
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Set first, so that code run by the notifications and deletions below can already see
    // Destroying().
    Destroying_();
    // Tell the components that asked; they drop their references to this one.
    for (TComponent* c : std::vector<TComponent*>(freeNotifies_)) {
        // Erases from freeNotifies_, which is why the loop runs over a copy. Both sides are
        // unlinked before c is told.
        c->RemoveFreeNotification(this);
        c->Notification(this, TOperation::opRemove);
    }
    // Owned components go in reverse order of creation.
    while (!components_.empty()) delete components_.back();
    // An owned component deleted above passes here too and leaves this list, which is what ends
    // that loop.
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components have an empty name_, so an empty search would match the first of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (win::SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::SetName(const std::string& name) { name_ = name; }

// The link is entered on both sides, so whichever component goes first tells the other. Repeated
// calls add nothing.
void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
        freeNotifies_.push_back(other);
    if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) ==
        other->freeNotifies_.end())
        other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    std::erase(freeNotifies_, other);
    std::erase(other->freeNotifies_, this);
}

// Passes a removal down the ownership tree; an override that does not call this one stops it
// there.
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

namespace published {

void WrongValue(const TPropInfo& p) { throw EReadError(std::string("Invalid property value for ") + p.name); }

std::int64_t ReadInteger(const TPropInfo& p, const TPropValue& v) {
    // Narrows to int: with 32 bits, a stored 4294967295 becomes -1.
    if (v.kind == TPropValue::Kind::Int) return int(v.i);
    if (v.kind == TPropValue::Kind::Ident) return IdentValue(p, v.s);
    WrongValue(p);
}

std::int64_t ReadEnum(const TPropInfo& p, const TPropValue& v) {
    if (v.kind != TPropValue::Kind::Ident) WrongValue(p);
    return IdentValue(p, v.s);
}

unsigned ReadSet(const TPropInfo& p, const TPropValue& v) {
    if (v.kind != TPropValue::Kind::Set) WrongValue(p);
    unsigned bits = 0;
    // An identifier's value is a bit number, not a mask: elements valued 0 and 2 give 1 | 4 = 5.
    // An empty set gives 0.
    for (const std::string& element : v.set) bits |= 1u << IdentValue(p, element);
    return bits;
}

bool ReadBoolean(const TPropInfo& p, const TPropValue& v) {
    if (v.kind != TPropValue::Kind::Bool) WrongValue(p);
    return v.b;
}

const std::string& ReadString(const TPropInfo& p, const TPropValue& v) {
    if (v.kind != TPropValue::Kind::String) WrongValue(p);
    return v.s;
}

// The result points into the stream's bytes, so a setter that keeps the data must copy it.
std::span<const std::uint8_t> ReadBinary(const TPropInfo& p, const TPropValue& v) {
    if (v.kind != TPropValue::Kind::Binary) WrongValue(p);
    return v.bytes;
}

// Looks among the components of self's owner, so the one named must already exist there. Write
// turns nullptr into EReadError.
TComponent* FindReference(const TComponent& self, const TPropValue& v) {
    if (v.kind != TPropValue::Kind::Ident || !self.Owner()) return nullptr;
    return self.Owner()->FindComponent(v.s);
}

void WrongFieldClass(const TComponent& value) { throw EReadError("Invalid class for field " + value.Name()); }

}  // namespace published

}  // namespace vcl
