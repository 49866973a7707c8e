/*
 * Compares the local addresses in an HTML page with the files on disk and reports those that are
 * missing, differ in letter case or name a place on this computer. Scanner walks the text and
 * collects addresses, the first base, and IDs and names. Checker then settles the base, resolves
 * addresses to clean absolute byte paths and asks Disk about them. The base has to come first
 * because relative addresses hang on it, and fragments come last because checking the addresses is
 * what gathers them. Problems carry offsets into the page text, which are sorted and then turned
 * into lines and columns. Disk remembers its answers, so a Checker serves a single run.
 */
#include "core/check/linkcheck.h"

#include "core/files/nativepath.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace LinkCheck {

namespace {

// The five ASCII white space characters of HTML. A no-break space is not among them, so it stays
// part of a name or an unquoted value.
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// ASCII only, because this test decides whether a < opens a tag and whether an address can begin
// with a scheme.
bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool is(QStringView name, QLatin1StringView what) { return name.compare(what, Qt::CaseInsensitive) == 0; }

// One address the page writes: where its text is, and the text as the
// browser reads it.
struct Address
{
    // start and length cover the text as typed, without its quotes, while value is decoded, so
    // their sizes may differ: a&amp;b has length 7 and a value of 3 characters. Problems are
    // placed by start and length, never by the size of value.
    qsizetype start = 0;
    qsizetype length = 0;
    QString value;
};

// HTML's character references in an attribute value: the named ones the
// program and hand-written pages use in addresses, and numeric ones.
QString decodeReferences(QStringView raw)
{
    // Most addresses hold no reference, so they skip the character loop.
    if (!raw.contains(u'&'))
        return raw.toString();
    // Each name includes its semicolon, so a query such as ?a=1&lt=2 keeps its &lt as typed.
    static const std::pair<QLatin1StringView, char16_t> named[] = {
        {QLatin1StringView("amp;"), u'&'},  {QLatin1StringView("lt;"), u'<'},    {QLatin1StringView("gt;"), u'>'},
        {QLatin1StringView("quot;"), u'"'}, {QLatin1StringView("apos;"), u'\''}, {QLatin1StringView("nbsp;"), 0xA0},
    };
    QString out;
    out.reserve(raw.size());
    qsizetype i = 0;
    while (i < raw.size()) {
        if (raw[i] != u'&') {
            out += raw[i++];
            continue;
        }
        const QStringView rest = raw.sliced(i + 1);
        bool done = false;
        for (const auto &[name, character] : named) {
            if (rest.startsWith(name, Qt::CaseInsensitive)) {
                out += QChar(character);
                // Moves past the whole reference, so its result is not decoded again: &amp;lt;
                // gives the text &lt; and not a < sign.
                i += 1 + name.size();
                done = true;
                break;
            }
        }
        if (!done && rest.startsWith(u'#')) {
            const bool hex = rest.size() > 1 && (rest[1] == u'x' || rest[1] == u'X');
            qsizetype end = hex ? 2 : 1;
            // The bound of 10 allows at most nine decimal or eight hexadecimal digits, which
            // always fit in 32 bits. For &#x2F; end stops at 4, the digits are 2F, and the code is
            // 47, a slash.
            while (end < rest.size() && end < 10 && (hex ? isHexDigit(rest[end]) : isDecimalDigit(rest[end])))
                ++end;
            bool ok = false;
            const uint code = rest.sliced(hex ? 2 : 1, end - (hex ? 2 : 1)).toUInt(&ok, hex ? 16 : 10);
            // Zero, a code above the Unicode range or a reference without digits fails here. The &
            // is then copied as plain text and reading goes on with the character after it.
            if (ok && code > 0 && code <= 0x10FFFF) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                // Counts the &, the # with its digits, and a semicolon if there is one; the
                // semicolon may be left out of a numeric reference. For &#38; that is 1 + 3 + 1 =
                // 5 characters.
                i += 1 + end + (end < rest.size() && rest[end] == u';' ? 1 : 0);
                done = true;
            }
        }
        if (!done)
            out += raw[i++];
    }
    return out;
}

// Reads the page's tags for their addresses, IDs and NAMEs and its first
// <BASE HREF>. Comments are skipped, and the content of SCRIPT, TEXTAREA and
// TITLE; the content of STYLE is read for url().
class Scanner
{
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    { }

    // Jumps from one < to the next. Each branch moves i forward, so the loop ends, and a comment
    // or tag that is never closed takes the rest of the text with it.
    void run()
    {
        qsizetype i = 0;
        while ((i = m_text.indexOf(u'<', i)) >= 0) {
            const QStringView rest = m_text.sliced(i);
            if (rest.startsWith(u"<!--")) {
                const qsizetype end = m_text.indexOf(u"-->", i + 4);
                i = end < 0 ? m_text.size() : end + 3;
            } else if (rest.size() > 1 && (rest[1] == u'!' || rest[1] == u'?' || rest[1] == u'/')) {
                // Declarations, processing instructions and end tags carry no addresses, so they
                // are passed over up to the next > without regard to quotes.
                const qsizetype end = m_text.indexOf(u'>', i + 1);
                i = end < 0 ? m_text.size() : end + 1;
            } else if (rest.size() > 1 && isLetter(rest[1])) {
                i = tag(i + 1);
            } else {
                // A < before anything else, as in "a < b", is plain text.
                ++i;
            }
        }
    }

    QList<Address> addresses;
    QList<Address> fragments; // fragments into the page, value = the name
    QSet<QString> names;      // IDs and NAMEs
    std::optional<Address> base;

private:
    // The tag whose name starts at i; returns where reading goes on.
    qsizetype tag(qsizetype i)
    {
        const qsizetype nameStart = i;
        // Stopping at a slash lets <br/> give the name br.
        while (i < m_text.size() && !isSpace(m_text[i]) && m_text[i] != u'>' && m_text[i] != u'/')
            ++i;
        const QStringView name = m_text.sliced(nameStart, i - nameStart);
        while (i < m_text.size()) {
            while (i < m_text.size() && (isSpace(m_text[i]) || m_text[i] == u'/'))
                ++i;
            if (i >= m_text.size())
                return i;
            if (m_text[i] == u'>') {
                ++i;
                break;
            }
            const qsizetype attributeStart = i;
            // Taking one character unconditionally also guarantees progress: without it a stray =
            // would give an empty name and the loop would stand still.
            ++i; // a name may start with '='
            while (i < m_text.size() && !isSpace(m_text[i]) && m_text[i] != u'>' && m_text[i] != u'/' &&
                   m_text[i] != u'=')
                ++i;
            const QStringView attribute = m_text.sliced(attributeStart, i - attributeStart);
            qsizetype j = i;
            while (j < m_text.size() && isSpace(m_text[j]))
                ++j;
            // An attribute without a value is dropped. i still stands right after its name, and
            // the next round skips the white space that j looked past.
            if (j >= m_text.size() || m_text[j] != u'=')
                continue;
            ++j;
            while (j < m_text.size() && isSpace(m_text[j]))
                ++j;
            if (j >= m_text.size())
                return j;
            qsizetype valueStart = j;
            qsizetype valueEnd;
            if (m_text[j] == u'"' || m_text[j] == u'\'') {
                valueStart = j + 1;
                valueEnd = m_text.indexOf(m_text[j], valueStart);
                if (valueEnd < 0)
                    return m_text.size(); // an unfinished tag: nothing after it is mark-up
                i = valueEnd + 1;
            } else {
                valueEnd = j;
                // A slash does not end an unquoted value, so href=img/a.gif is read whole. For the
                // same reason href=a/> gives "a/".
                while (valueEnd < m_text.size() && !isSpace(m_text[valueEnd]) && m_text[valueEnd] != u'>')
                    ++valueEnd;
                i = valueEnd;
            }
            this->attribute(name, attribute, valueStart, valueEnd);
        }
        // These elements are skipped only after their attributes have been handled, so the SRC of
        // a SCRIPT is still collected while mark-up inside its text is not.
        if (is(name, QLatin1StringView("SCRIPT")) || is(name, QLatin1StringView("TEXTAREA")) ||
            is(name, QLatin1StringView("TITLE")))
            return skipTo(name, i);
        if (is(name, QLatin1StringView("STYLE"))) {
            const qsizetype end = skipTo(name, i);
            cssUrls(i, end);
            return end;
        }
        return i;
    }

    void attribute(QStringView element, QStringView name, qsizetype start, qsizetype end)
    {
        const QStringView raw = m_text.sliced(start, end - start);
        if (is(name, QLatin1StringView("ID")) || is(name, QLatin1StringView("NAME"))) {
            // The element is not looked at, so the NAME of a form field or a META counts as a
            // fragment target just as that of an anchor does.
            names.insert(decodeReferences(raw));
        } else if (is(name, QLatin1StringView("STYLE"))) {
            // Passes offsets instead of the text, so an address found in a style attribute keeps
            // its place in the page.
            cssUrls(start, end);
        } else if (is(name, QLatin1StringView("HREF")) && is(element, QLatin1StringView("BASE"))) {
            // Only the first BASE with an HREF counts; later ones are ignored. This branch stands
            // before the general HREF test, so a base is not also checked as an address.
            if (!base)
                base = Address{start, end - start, decodeReferences(raw)};
        } else if (is(name, QLatin1StringView("SRC")) || is(name, QLatin1StringView("HREF")) ||
                   is(name, QLatin1StringView("BACKGROUND")) ||
                   (is(name, QLatin1StringView("ACTION")) && is(element, QLatin1StringView("FORM")))) {
            addresses.append({start, end - start, decodeReferences(raw)});
        }
    }

    // Past the end tag of a raw-text element, from its content's start.
    qsizetype skipTo(QStringView element, qsizetype from) const
    {
        const QString endTag = QStringLiteral("</") + element.toString();
        qsizetype at = m_text.indexOf(endTag, from, Qt::CaseInsensitive);
        while (at >= 0) {
            const qsizetype after = at + endTag.size();
            // The name must end here: </scripture> does not close a SCRIPT.
            if (after >= m_text.size() || isSpace(m_text[after]) || m_text[after] == u'>' || m_text[after] == u'/')
                return at;
            at = m_text.indexOf(endTag, after, Qt::CaseInsensitive);
        }
        return m_text.size();
    }

    // url(...) in style sheet text, comments skipped.
    void cssUrls(qsizetype from, qsizetype to)
    {
        qsizetype i = from;
        while (i < to) {
            const qsizetype comment = m_text.indexOf(u"/*", i);
            const qsizetype url = m_text.indexOf(u"url(", i, Qt::CaseInsensitive);
            if (url < 0 || url >= to)
                return;
            // A comment that opens before the next url( is jumped first, so an address commented
            // out is not collected. An unclosed comment sets i to the end of the range and stops
            // the search.
            if (comment >= 0 && comment < url) {
                const qsizetype end = m_text.indexOf(u"*/", comment + 2);
                i = end < 0 ? to : end + 2;
                continue;
            }
            qsizetype start = url + 4;
            while (start < to && isSpace(m_text[start]))
                ++start;
            qsizetype end;
            if (start < to && (m_text[start] == u'"' || m_text[start] == u'\'')) {
                const QChar quote = m_text[start++];
                end = m_text.indexOf(quote, start);
                // indexOf searches the whole page, so a closing quote beyond the range belongs to
                // other text, and the address is dropped.
                if (end < 0 || end > to)
                    return;
                i = end + 1;
            } else {
                end = m_text.indexOf(u')', start);
                if (end < 0 || end > to)
                    return;
                i = end + 1;
                // i was set from the closing bracket before end moves back, so trimming does not
                // affect where reading goes on: url( a.gif ) gives "a.gif".
                while (end > start && isSpace(m_text[end - 1]))
                    --end;
            }
            addresses.append({start, end - start, decodeReferences(m_text.sliced(start, end - start))});
        }
    }

    QStringView m_text;
};

// A path's bytes made absolute and clean: "." and empty parts dropped, ".."
// taking the part before it (never above the root), as a browser resolves a
// file address.
QByteArray cleanPath(const QByteArray &path)
{
    QList<QByteArray> parts;
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QByteArray clean;
    for (const QByteArray &part : std::as_const(parts))
        clean += '/' + part;
    return clean.isEmpty() ? QByteArray("/") : clean;
}

// The path part of an address as bytes: its characters as UTF-8 (as a
// browser sends them), then each %XX as the byte it stands for.
QByteArray pathBytes(QStringView path) { return QByteArray::fromPercentEncoding(path.toUtf8()); }

// stat follows links, so a link whose target is gone counts as absent. Folders count as present
// just as files do, and a path that cannot be reached is reported as not there.
bool exists(const QByteArray &path, bool *folder = nullptr)
{
    struct stat info = {};
    const bool there = ::stat(path.constData(), &info) == 0;
    if (folder)
        *folder = there && S_ISDIR(info.st_mode);
    return there;
}

struct Lookup
{
    // written and onDisk mean something only for OtherCase. A walk that first meets another case
    // and then a part that is missing altogether ends as No with both still filled in.
    enum class Found { Yes, No, OtherCase } found = Found::Yes;
    QByteArray written; // the part of the address that differs in case
    QByteArray onDisk;  // and the name the folder holds
    QByteArray folder;  // to watch
};

// Looks paths up once each, and each folder's listing once, for one check.
class Disk
{
public:
    Lookup find(const QByteArray &path)
    {
        const auto cached = m_lookups.constFind(path);
        if (cached != m_lookups.cend())
            return *cached;
        Lookup lookup = walk(path);
        m_lookups.insert(path, lookup);
        return lookup;
    }

private:
    static QByteArray parentOf(const QByteArray &path)
    {
        const qsizetype slash = path.lastIndexOf('/');
        return slash <= 0 ? QByteArray("/") : path.left(slash);
    }

    Lookup walk(const QByteArray &path)
    {
        Lookup lookup;
        // The usual case costs one stat; the walk below is for paths that fail as written.
        if (there(path)) {
            lookup.folder = parentOf(path);
            return lookup;
        }
        // Part by part from the root, for the first part that is not there
        // as written: there in another case, or not at all.
        const QList<QByteArray> parts = path.split('/');
        QByteArray at = "/";
        for (const QByteArray &part : parts) {
            if (part.isEmpty())
                continue;
            const QByteArray next = at == "/" ? at + part : at + '/' + part;
            if (there(next)) {
                at = next;
                continue;
            }
            // Reached only when the exact name is absent, so a correctly written part is never
            // reported for another file that differs in case.
            const std::optional<QByteArray> other = otherCase(at, part);
            if (!other) {
                lookup.found = Lookup::Found::No;
                // The deepest folder that was found is the one to watch, since the missing part
                // would have to appear there.
                lookup.folder = at;
                return lookup;
            }
            // Only the first differing part is kept for the message, but the walk goes on under
            // the name on disk. With /site/img/logo.gif on disk, /site/Img/Logo.gif reports Img
            // against img and still reaches the file.
            if (lookup.found == Lookup::Found::Yes) {
                lookup.found = Lookup::Found::OtherCase;
                lookup.written = part;
                lookup.onDisk = *other;
            }
            at = at == "/" ? at + *other : at + '/' + *other;
        }
        lookup.folder = parentOf(at);
        return lookup;
    }

    // Whether a path is there, each asked of the system once.
    bool there(const QByteArray &path)
    {
        const auto cached = m_there.constFind(path);
        if (cached != m_there.cend())
            return *cached;
        const bool found = exists(path);
        m_there.insert(path, found);
        return found;
    }

    // A folder's names by their case-folded form, read once.
    std::optional<QByteArray> otherCase(const QByteArray &folder, const QByteArray &name)
    {
        auto listing = m_listings.find(folder);
        // A folder that cannot be opened is stored as an empty listing, so it is not tried again
        // and its names count as absent.
        if (listing == m_listings.end()) {
            QHash<QString, QByteArray> names;
            if (DIR *dir = ::opendir(folder.constData())) {
                while (const dirent *entry = ::readdir(dir)) {
                    const QByteArray bytes(entry->d_name);
                    // If two names differ only in case, the one read last replaces the other, so
                    // which of them is suggested depends on the order of the listing.
                    names.insert(NativePath::fromBytes(bytes).toCaseFolded(), bytes);
                }
                ::closedir(dir);
            }
            listing = m_listings.insert(folder, names);
        }
        const auto found = listing->constFind(NativePath::fromBytes(name).toCaseFolded());
        if (found == listing->cend())
            return std::nullopt;
        return *found;
    }

    QHash<QByteArray, Lookup> m_lookups;
    QHash<QByteArray, bool> m_there;
    QHash<QByteArray, QHash<QString, QByteArray>> m_listings;
};

QString shownBytes(const QByteArray &bytes) { return NativePath::shown(NativePath::fromBytes(bytes)); }

// Returns the offset of the colon that ends a scheme, or -1. mailto:x gives 6; img/a:b gives -1
// because the slash ends the search first. A drive letter passes for a scheme: C:\a.gif gives 1.
qsizetype schemeEnd(QStringView address)
{
    if (address.isEmpty() || !isLetter(address[0]))
        return -1;
    for (qsizetype i = 1; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c == u':')
            return i;
        if (!isLetter(c) && !isDecimalDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return -1;
    }
    return -1;
}

// What a browser makes of an attribute's text before it resolves it:
// leading and trailing white space gone, tabs and line breaks inside dropped,
// back slashes taken for slashes.
QString tidyAddress(const QString &value)
{
    QString address = value.trimmed();
    address.remove(u'\t');
    address.remove(u'\n');
    address.remove(u'\r');
    return address;
}

class Checker
{
public:
    Checker(QStringView text, const QString &pageFile)
        : m_text(text)
    {
        if (!pageFile.isEmpty()) {
            const QByteArray file = NativePath::toBytes(NativePath::absolute(pageFile));
            // At least one character is kept, so a page directly under the root gets / as its
            // folder and not an empty one, which would mean that the page has no file.
            m_pageFolder = file.left(std::max<qsizetype>(1, file.lastIndexOf('/')));
            m_baseFolder = m_pageFolder;
        }
    }

    Result run()
    {
        Scanner scanner(m_text);
        scanner.run();
        if (scanner.base)
            takeBase(*scanner.base);
        for (const Address &address : std::as_const(scanner.addresses)) {
            // Each address or fragment adds at most one problem, so testing before each one holds
            // the list to the limit. Folders of addresses past that point are not watched either.
            if (m_result.problems.size() >= kMaxProblems)
                break;
            check(address);
        }
        for (const Address &fragment : std::as_const(m_fragments)) {
            if (m_result.problems.size() >= kMaxProblems)
                break;
            // The name is tried as written and percent-decoded, so #caf%C3%A9 finds the ID café.
            const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(fragment.value.toUtf8()));
            if (!scanner.names.contains(fragment.value) && !scanner.names.contains(decoded))
                add(fragment, PageProblem::Kind::MissingFragment, missingFragmentText(decoded));
        }
        // placeOnLines moves forward only and needs this order; fragment problems were appended
        // after all the others.
        std::sort(m_result.problems.begin(), m_result.problems.end(),
                  [](const PageProblem &a, const PageProblem &b) { return a.start < b.start; });
        placeOnLines();
        return m_result;
    }

private:
    // Page means no BASE was given, Local a base folder on this computer, Remote another host, and
    // Unknown a relative base on a page without a file, which leaves nothing to resolve it from.
    enum class Base { Page, Local, Remote, Unknown };

    void takeBase(const Address &address)
    {
        const QString value = tidyAddress(address.value).replace(u'\\', u'/');
        const qsizetype scheme = schemeEnd(value);
        QString path = value;
        if (scheme >= 0) {
            if (!is(QStringView(value).first(scheme), QLatin1StringView("file"))) {
                m_base = Base::Remote;
                return;
            }
            // A file: base is reported and then still used, so the relative addresses below it are
            // checked too.
            add(address, PageProblem::Kind::LocalOnlyAddress, localOnlyText(value));
            path = value.sliced(scheme + 1);
            if (path.startsWith(QLatin1StringView("//"))) {
                const qsizetype slash = path.indexOf(u'/', 2);
                path = slash < 0 ? QString() : path.sliced(slash);
            }
        } else if (value.startsWith(QLatin1StringView("//"))) {
            m_base = Base::Remote;
            return;
        }
        path = path.left(std::min(indexOr(path, u'?'), indexOr(path, u'#')));
        QByteArray bytes = pathBytes(path);
        if (!bytes.startsWith('/')) {
            if (m_pageFolder.isEmpty()) {
                m_base = Base::Unknown;
                return;
            }
            bytes = m_pageFolder + '/' + bytes;
        }
        // The base's folder: up to its last slash.
        bytes = bytes.left(bytes.lastIndexOf('/') + 1);
        m_baseFolder = cleanPath(bytes);
        m_base = Base::Local;
    }

    // Gives the text's size when c is absent, so left() with the result keeps everything.
    static qsizetype indexOr(const QString &text, QChar c)
    {
        const qsizetype at = text.indexOf(c);
        return at < 0 ? text.size() : at;
    }

    void check(const Address &address)
    {
        QString value = tidyAddress(address.value);
        if (value.isEmpty())
            return;
        const qsizetype scheme = schemeEnd(value);
        if (scheme >= 0) {
            if (is(QStringView(value).first(scheme), QLatin1StringView("file")))
                add(address, PageProblem::Kind::LocalOnlyAddress, localOnlyText(value));
            return; // remote, or a scheme of its own (mailto:, javascript:, data:)
        }
        // tidyAddress leaves back slashes alone, so they are turned here, before the tests on
        // slashes: \\host\a then counts as another host and ..\img\a.gif as a relative path.
        value.replace(u'\\', u'/');
        if (value.startsWith(QLatin1StringView("//")))
            return; // another host
        // The fragment is cut before the query, because a ? after the # belongs to the fragment.
        // From page.html?x=1#end the path left is page.html.
        const qsizetype hash = indexOr(value, u'#');
        const QString beforeHash = value.left(hash);
        const QString path = beforeHash.left(indexOr(beforeHash, u'?'));
        if (path.isEmpty()) {
            // Into this page, unless a base sends it elsewhere.
            if (hash < value.size() && m_base == Base::Page) {
                const QString name = value.sliced(hash + 1);
                // An empty fragment and "top" lead to the start of the page without needing an ID.
                if (!name.isEmpty() && !is(name, QLatin1StringView("top")))
                    m_fragments.append({address.start, address.length, name});
            }
            return;
        }
        QByteArray target;
        if (path.startsWith(u'/')) {
            target = cleanPath(pathBytes(path));
            // An address from the root that is found here works only on this computer. One that is
            // not found goes on to the lookup below, which tells another case from a missing file.
            if (exists(target)) {
                add(address, PageProblem::Kind::LocalOnlyAddress, localOnlyText(path));
                watch(target.left(std::max<qsizetype>(1, target.lastIndexOf('/'))));
                return;
            }
        } else if (m_base == Base::Remote) {
            return;
        } else if (m_base == Base::Unknown || m_baseFolder.isEmpty()) {
            m_result.unsaved = true;
            return;
        } else {
            // Pages name the same files again and again (menus, pictures).
            auto known = m_targets.constFind(path);
            // Keeping targets by path alone holds because the base folder no longer changes once
            // the addresses are being checked.
            if (known == m_targets.cend())
                known = m_targets.insert(path, cleanPath(m_baseFolder + '/' + pathBytes(path)));
            target = *known;
        }
        const Lookup lookup = m_disk.find(target);
        watch(lookup.folder);
        if (lookup.found == Lookup::Found::No)
            add(address, PageProblem::Kind::MissingFile, missingText(path, NativePath::fromBytes(target)));
        else if (lookup.found == Lookup::Found::OtherCase)
            add(address, PageProblem::Kind::CaseMismatch,
                caseText(shownBytes(lookup.written), shownBytes(lookup.onDisk)));
    }

    void watch(const QByteArray &folder)
    {
        // The list keeps the order in which folders were met, and the set finds repeats. Folders
        // past the limit are left out without notice.
        if (m_result.folders.size() >= kMaxWatchedFolders || m_watched.contains(folder))
            return;
        m_watched.insert(folder);
        m_result.folders.append(NativePath::fromBytes(folder));
    }

    void add(const Address &address, PageProblem::Kind kind, const QString &message)
    {
        PageProblem problem;
        problem.start = address.start;
        problem.length = address.length;
        problem.kind = kind;
        problem.message = message;
        m_result.problems.append(problem);
    }

    // Lines and columns as the user reads them, in one pass over the text.
    void placeOnLines()
    {
        int line = 1;
        qsizetype lineStart = 0;
        qsizetype at = 0;
        for (PageProblem &problem : m_result.problems) {
            for (; at < problem.start; ++at) {
                if (m_text[at] == u'\n') {
                    ++line;
                    lineStart = at + 1;
                }
            }
            int column = 1;
            for (qsizetype i = lineStart; i < problem.start; ++i) {
                const QChar c = m_text[i];
                // A surrogate pair counts as one column through its first half, a tab as one, and
                // other control characters, such as the CR before a line feed, as none.
                if (!c.isLowSurrogate() && (c == u'\t' || c.category() != QChar::Other_Control))
                    ++column;
            }
            problem.line = line;
            problem.column = column;
        }
    }

    // A view, not a copy: the caller's text has to outlive the Checker, which check() ensures by
    // finishing the run within the call.
    QStringView m_text;
    QByteArray m_pageFolder;
    QByteArray m_baseFolder;
    Base m_base = Base::Page;
    Disk m_disk;
    QList<Address> m_fragments;
    QHash<QString, QByteArray> m_targets;
    QSet<QByteArray> m_watched;
    Result m_result;
};

QString quoted(const QString &text) { return u'`' + text + u'`'; }

} // namespace

Result check(QStringView text, const QString &pageFile) { return Checker(text, pageFile).run(); }

QString missingText(const QString &address, const QString &lookedFor)
{
    // Both values go into a single arg() call. With chained calls, a %20 inside the address would
    // be taken for another place marker.
    return QStringLiteral("There is no file %1 here: looked for %2").arg(quoted(address), NativePath::shown(lookedFor));
}

QString caseText(const QString &written, const QString &onDisk)
{
    return QStringLiteral("%1 differs in case from the file %2: it works here and fails on most web servers")
        .arg(quoted(written), quoted(onDisk));
}

QString localOnlyText(const QString &address)
{
    return QStringLiteral("%1 names a file on this computer: it will not work once the page is published")
        .arg(quoted(address));
}

QString missingFragmentText(const QString &name)
{
    return QStringLiteral("There is no ID or NAME %1 in this page").arg(quoted(name));
}

} // namespace LinkCheck
