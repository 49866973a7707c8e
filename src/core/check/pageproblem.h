#pragma once

#include <QString>

// One mistake found in the page: where it is and what to tell the user.
// start and length are the editor's units: 0-based UTF-16 code units, a CR LF
// counting as two. line and column are 1-based, as the user reads them
// (a column counts characters; a tab is one, other control characters none).
struct PageProblem
{
    enum class Kind {
        UnclosedElement,   // an element whose end tag is missing
        MisnestedElement,  // end tags out of order, stray or misplaced tags
        UnknownElement,    // a tag HTML does not have
        UnknownAttribute,  // an attribute the element does not have
        AttributeSyntax,   // a quote mark or > missing or out of place in a tag
        RepeatedAttribute, // the same attribute twice in one tag
        DuplicateId,       // an ID or anchor name used twice
        MissingAlt,        // a picture without a text for those who cannot see it
        UnclosedComment,   // a comment that runs to the end of the page
        OtherError,        // anything else the checker calls an error
        // The page's addresses against the disk (LinkCheck), found in the
        // program itself: never sent by the helper.
        MissingFile,      // a local address names no file or folder
        CaseMismatch,     // it names one only in another case
        LocalOnlyAddress, // a file: address or an absolute path of this computer
        MissingFragment,  // a #name into the page that no ID or NAME defines
    };

    qsizetype start = 0;
    qsizetype length = 0;
    int line = 0;
    int column = 0;
    Kind kind = Kind::OtherError;
    QString message;
};
