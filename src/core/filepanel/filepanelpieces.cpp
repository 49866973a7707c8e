#include "core/filepanel/filepanelpieces.h"

#include "core/files/nativepath.h"

#include <QDir>
#include <QFileInfo>

namespace FilePanelPieces {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QRegularExpression wildcard(const QString &pattern)
{
    QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    expression.optimize();
    return expression;
}

QString cleanFolder(const QString &folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

// Two spellings of one folder (through a symbolic link, say) count as the
// same folder.
bool sameFolder(const QString &a, const QString &b)
{
    if (cleanFolder(a) == cleanFolder(b))
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Besides the unreserved characters, what a path segment carries as it is;
// "/" never occurs inside a segment. In the first segment a ":" would read
// as the start of a scheme ("c:me.gif"), so it is encoded there.
const QByteArray kKeptInSegment = QByteArrayLiteral("!$&'()*+,;=:@");
const QByteArray kKeptInFirstSegment = QByteArrayLiteral("!$&'()*+,;=@");

// How many bytes the UTF-8 sequence a lead byte starts should have; 0 for a
// byte that cannot start one.
int sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Letters, marks, digits, punctuation and symbols read as themselves in an
// address; spaces, separators, control and format characters are invisible
// or ambiguous there and are encoded.
bool readsAsItself(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned: return false;
    default: return true;
    }
}

// One segment of an address from its bytes. The browser turns the
// percent-encoded bytes back into exactly these bytes when it opens the file,
// whatever the name's encoding; a character kept as it is goes back as UTF-8.
QString encodeSegment(QByteArrayView bytes, bool keepLetters, bool first)
{
    const QByteArray &kept = first ? kKeptInFirstSegment : kKeptInSegment;
    QString encoded;
    QByteArray pending;
    auto flush = [&] {
        encoded += QString::fromLatin1(pending.toPercentEncoding(kept));
        pending.clear();
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(uchar(bytes[i]));
        if (keepLetters && length > 1 && i + length <= bytes.size()) {
            const QByteArrayView sequence = bytes.sliced(i, length);
            const QString character = QString::fromUtf8(sequence);
            // Anything but one well-formed character comes back as U+FFFD.
            if (QByteArrayView(character.toUtf8()) == sequence && readsAsItself(character.toUcs4().constFirst())) {
                flush();
                encoded += character;
                i += length;
                continue;
            }
        }
        pending += bytes[i];
        ++i;
    }
    flush();
    return encoded;
}

// Line breaks and other control characters as spaces; a CR LF is one break.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

const std::array<Tab, 3> &tabs()
{
    static const std::array<Tab, 3> table{{
        // Beyond the three classic formats, the ones pages use today.
        {"Images", "*.jpg;*.gif;*.tif;*.png;*.jpeg;*.svg;*.webp", Piece::Image},
        {" HTML Files", "*.htm;*.html", Piece::Link},
        {"Other Files", "*.*", Piece::Link},
    }};
    return table;
}

const Tab &tabAt(int index)
{
    if (index >= 1 && index <= int(tabs().size()))
        return tabs()[std::size_t(index - 1)];
    return tabs().back();
}

PatternList::PatternList(const QString &patternList)
{
    const QStringList patterns = patternList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString pattern : patterns) {
        pattern = pattern.trimmed();
        if (pattern.isEmpty())
            continue;
        m_patterns.append({wildcard(pattern), false});
        // A name without an extension still matches "name.*", as on the
        // system these patterns come from.
        if (pattern.endsWith(QLatin1String(".*")))
            m_patterns.append({wildcard(pattern.chopped(2)), true});
    }
}

bool PatternList::matches(const QString &fileName) const
{
    const bool withoutDot = !fileName.contains(QLatin1Char('.'));
    for (const Compiled &pattern : m_patterns) {
        if ((!pattern.onlyWithoutDot || withoutDot) && pattern.expression.match(fileName).hasMatch())
            return true;
    }
    return false;
}

QString displayName(QByteArrayView fileName) { return oneLine(QString::fromUtf8(fileName)); }

QString escapeHtml(const QString &text) { return text.toHtmlEscaped(); }

QString imagePiece(const QString &address)
{
    return kCrLf + QLatin1String("<IMG SRC=\"") + escapeHtml(address) + QLatin1String("\">") + kCrLf;
}

QString linkPiece(const QString &address, const QString &text)
{
    return kCrLf + QLatin1String("<A HREF=\"") + escapeHtml(address) + QLatin1String("\">") +
           escapeHtml(oneLine(text)) + QLatin1String("</A>") + kCrLf;
}

QString addressFor(const QString &folder, QByteArrayView fileName, const Page &page)
{
    QStringList folders;
    if (!page.fileName.isEmpty()) {
        const QString pageFolder = QFileInfo(page.fileName).absolutePath();
        if (!sameFolder(pageFolder, folder)) {
            // Worked out on the paths as written, not through links: the
            // browser resolves the address from the page's path as it was saved.
            folders = QDir(cleanFolder(pageFolder))
                          .relativeFilePath(cleanFolder(folder))
                          .split(QLatin1Char('/'), Qt::SkipEmptyParts);
            folders.removeAll(QStringLiteral("."));
        }
    }
    QString address;
    for (const QString &name : std::as_const(folders))
        address += encodeSegment(NativePath::toBytes(name), page.utf8, address.isEmpty()) + QLatin1Char('/');
    return address + encodeSegment(fileName, page.utf8, address.isEmpty());
}

QString pieceFor(int index, const QString &folder, QByteArrayView fileName, const Page &page)
{
    const QString address = addressFor(folder, fileName, page);
    if (tabAt(index).piece == Piece::Image)
        return imagePiece(address);
    return linkPiece(address, displayName(fileName));
}

} // namespace FilePanelPieces
