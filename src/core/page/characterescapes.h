#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Characters an encoding cannot hold, written in ASCII as what means the same
// character where it stands in a page: a numeric character reference in
// mark-up and attribute values, the script's own escape inside <script>, the
// style sheet's inside <style>, where a browser does not read references.
namespace CharacterEscapes {

// The text with every character canHold refuses replaced by its escape:
// &#1046; in mark-up, \u0416 or \u{1F600} in a script, \000416 followed by a
// space (which ends the escape) in a style sheet.
QString escaped(QStringView text, const std::function<bool(char32_t)> &canHold);

} // namespace CharacterEscapes
