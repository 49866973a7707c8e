#pragma once

#include <QByteArrayView>

#include <span>
#include <string_view>
#include <vector>

// The elements of HTML and the attributes each takes, as the HTML standard's
// element index and attribute table give them, with the HTML 4 presentational
// elements and attributes pages written by hand still use (FONT, CENTER,
// BGCOLOR, ALIGN, ...). Names are lower case; every look-up takes any case.
namespace HtmlElements {

enum class Kind : unsigned char {
    Current, // in today's standard
    Html4,   // HTML 4's, which browsers still show and pages still hold
    Other,   // a browser's own or long gone: known, but not offered
};

struct Element
{
    std::string_view name;
    Kind kind;
    // Its own attributes, apart by spaces.
    std::string_view attributes;
};

// Every element, sorted by name.
std::span<const Element> elements();
// Nothing for a name HTML does not have.
const Element *find(QByteArrayView name);

// The attributes `element` takes: its own and the global ones, sorted, each
// once; the global ones alone for an element HTML does not have.
std::vector<std::string_view> attributesOf(QByteArrayView element);

// The values `attribute` may have on `element` when they are a fixed set,
// sorted; empty when any value will do.
std::vector<std::string_view> valuesOf(QByteArrayView element, QByteArrayView attribute);

} // namespace HtmlElements
