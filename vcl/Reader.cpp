// The component-stream reader. Strict by design: a class, property, identifier or method that the
// stream names and the program does not know is an EReadError that names it; nothing is skipped.
#include "vcl/Reader.h"

#include "formats/FormStream.h"
#include "vcl/Controls.h"
#include "win/Text.h"

namespace vcl {

namespace {

using formats::BinaryValues;
using formats::FormObject;
using formats::FormProperty;
using formats::FormReader;
using formats::FormStreamError;
using formats::FormValue;
using formats::TValueType;
using formats::ValueTypeName;

// Builds a component tree from a binary form stream. ReadRootComponent decodes the whole stream
// into a FormObject first, so a malformed stream throws before the root is touched. Reader then
// fills the root and creates its children one by one, each with its name, parent, properties and
// field, and calls Loaded when all of them are complete. Property values pass through ToPropValue
// to the setter in the class information, while events are bound to methods of the root.
TPropValue ToPropValue(const FormValue& v) {
    TPropValue out;
    switch (v.type) {
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32:
            out.kind = TPropValue::Kind::Int;
            out.i = v.integer;
            break;
        // The program's text is UTF-8; the classic string types hold Latin-1.
        case TValueType::vaString:
        case TValueType::vaLString:
            out.kind = TPropValue::Kind::String;
            out.s = win::Utf8FromLatin1(v.text);
            break;
        case TValueType::vaUTF8String:
            out.kind = TPropValue::Kind::String;
            out.s = v.text;
            break;
        case TValueType::vaIdent:
            out.kind = TPropValue::Kind::Ident;
            out.s = v.text;
            break;
        case TValueType::vaFalse:
        case TValueType::vaTrue:
            out.kind = TPropValue::Kind::Bool;
            out.b = v.type == TValueType::vaTrue;
            break;
        case TValueType::vaSet:
            out.kind = TPropValue::Kind::Set;
            out.set = v.names;
            break;
        case TValueType::vaBinary:
            out.kind = TPropValue::Kind::Binary;
            // Values are read as Borrowed, so these are the stream's own bytes; that lets
            // TCustomImageList::ReadData recognise resource memory and put off decoding.
            out.bytes = v.Data();
            break;
        default:
            throw EReadError("Unsupported property value of type " + std::string(ValueTypeName(v.type)));
    }
    return out;
}

class Reader {
public:
    explicit Reader(TComponent& root) : root_(root) {}

    void ReadRoot(const FormObject& object) {
        if (!win::SameText(object.className, root_.ClassName()))
            throw EReadError("Stream holds a " + object.className + ", not a " + root_.ClassName());
        root_.SetLoading(true);
        // The root goes in first and the children follow in stream order, which is also the order
        // of the Loaded calls.
        loaded_.push_back(&root_);
        if (!object.name.empty()) root_.SetName(object.name);
        ApplyProperties(root_, object);
        for (const FormObject& child : object.children) ReadChild(child);
        root_.ReadingFinished();
        // A separate pass after all children exist, so a component's Loaded can rely on the
        // properties and fields of the others.
        for (TComponent* c : loaded_) c->Loaded();
    }

private:
    void ReadChild(const FormObject& object) {
        const TClassInfo* cls = FindClass(object.className);
        // A class that is known but has no creator is reported as not found too.
        if (!cls || !cls->create) throw EReadError("Class " + object.className + " not found");
        if (object.name.empty()) throw EReadError("A " + object.className + " has no name");
        // Checked before create, so a rejected name leaves no extra component behind.
        if (root_.FindComponent(object.name))
            throw EReadError("A component named " + object.name + " already exists");
        TComponent* c = cls->create(&root_);
        c->SetLoading(true);
        loaded_.push_back(c);
        c->SetName(object.name);
        // Only controls need a parent; a component such as TImageList skips this block. The parent
        // is set before the properties, so their setters already see it.
        auto* control = dynamic_cast<TControl*>(c);
        if (control) {
            auto* rootControl = dynamic_cast<TControl*>(&root_);
            TWinControl* parent = rootControl ? rootControl->AsWinControl() : nullptr;
            if (!parent) throw EReadError(object.name + " needs a windowed parent");
            control->SetParent(parent);
        }
        ApplyProperties(*c, object);
        SetField(*c);
        // The tree is one level deep: each component belongs directly to the root, and a nested
        // one stops the load.
        if (!object.children.empty()) throw EReadError(object.name + " cannot own components");
    }

    // A component without a matching field in the root's class is accepted; it can still be found
    // by name.
    void SetField(TComponent& c) {
        if (const TFieldInfo* field = root_.ClassInfo().FindField(c.Name())) field->set(root_, c);
    }

    void ApplyProperties(TComponent& c, const FormObject& object) {
        for (const FormProperty& p : object.properties) {
            try {
                ApplyProperty(c, c, c.ClassInfo(), p.name, p.value);
            } catch (const EReadError& e) {
                // The name holds the full dotted path, so a failure reads like "Error reading
                // Label1.Font.Size: Property Size does not exist".
                throw EReadError("Error reading " + object.name + "." + p.name + ": " + e.Message());
            } catch (const Exception& e) {
                throw EReadError("Error reading " + object.name + "." + p.name + ": " + e.Message());
            }
        }
    }

    void ApplyProperty(TComponent& owner, TPersistent& target, const TClassInfo& cls, std::string_view path,
                       const FormValue& value) {
        // Takes one step of a dotted path and recurses for the rest: "Font.Color" gives head
        // "Font", then "Color" is looked up in the font's own class. Without a dot, find returns
        // npos and head is the whole path.
        std::string_view head = path.substr(0, path.find('.'));
        const TPropInfo* prop = cls.FindProperty(head);
        if (!prop) throw EReadError("Property " + std::string(head) + " does not exist");
        if (head.size() < path.size()) {
            if (prop->kind != TPropKind::Class || !prop->object)
                throw EReadError(std::string(head) + " has no properties of its own");
            TPersistent& inner = prop->object(target);
            ApplyProperty(owner, inner, inner.ClassInfo(), path.substr(head.size() + 1), value);
            return;
        }
        // Events are set through assign, so they are handled before the check for a write
        // function.
        if (prop->kind == TPropKind::Method) return BindMethod(owner, *prop, value);
        if (!prop->write) throw EReadError("Property " + std::string(head) + " cannot be written");
        prop->write(target, *prop, ToPropValue(value));
    }

    void BindMethod(TComponent& c, const TPropInfo& event, const FormValue& value) {
        if (value.type != TValueType::vaIdent) throw EReadError("Invalid property value");
        const TMethodInfo* method = root_.ClassInfo().FindMethod(value.text);
        if (!method) throw EReadError("Method " + value.text + " not found in " + root_.ClassName());
        // Types are compared by address, so a handler and an event match only when they share the
        // same type descriptor. This keeps a closure of another signature out of the event.
        if (method->type != event.methodType)
            throw EReadError("Method " + value.text + " is not a " + event.methodType->name);
        event.assign(c, method->closure(root_));
    }

    TComponent& root_;
    std::vector<TComponent*> loaded_;
};

}  // namespace

void ReadRootComponent(TComponent& root, std::span<const std::uint8_t> stream) {
    FormObject object;
    try {
        FormReader reader(stream, BinaryValues::Borrowed);  // the stream outlives the reading
        reader.ReadSignature();
        object = reader.ReadObject();
        if (!reader.AtEnd()) throw EReadError("Stream has data after its root component");
    } catch (const FormStreamError& e) {
        throw EReadError(e.what());
    }
    // Outside the try, which translates decoding errors only; errors from here on already name the
    // component and property where one is involved.
    Reader(root).ReadRoot(object);
}

}  // namespace vcl
