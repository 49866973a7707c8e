#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// What the editor offers to complete at the caret while mark-up is typed by
// hand: the element names after "<", the attributes the element takes inside
// its start tag, and an attribute's fixed values inside its quotes. It reads
// only the few bytes around the caret it is given, so it costs the same on a
// page of any size.
namespace MarkupCompletion {

enum class Offer { Nothing, ElementName, AttributeName, AttributeValue };

struct Context
{
    Offer offer = Offer::Nothing;
    // What is typed of the name or value before the caret; the chosen entry replaces it.
    QByteArray typed;
    // The element whose tag it is, as written (attribute and value offers).
    QByteArray element;
    // The attribute whose value it is (value offers).
    QByteArray attribute;
    // The attributes the tag already has, before the caret and after it, lower case.
    QList<QByteArray> present;
};

// The offer at the caret, from the page's bytes just before it and just after
// it (each without the editor's display breaks). A tag that started before
// `before` begins is not seen.
Context contextAt(QByteArrayView before, QByteArrayView after = {});

// The entries on offer, sorted, those that start with what is typed (in any
// case) alone: names in upper case or lower case, values as HTML writes them.
QList<QByteArray> entries(const Context &context, bool upperCase);

// Whether the page writes its tags in upper case, by the last few tag names
// in `text`; nothing when it has no tag name.
std::optional<bool> tagsInUpperCase(QByteArrayView text);

} // namespace MarkupCompletion
