#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class EditorDocument;
class PageEditor;

// The changes of the page's text an assistive technology is yet to hear of,
// in the page's offsets: taken down as the editor component announces each
// change, before it is made. It must hear of each one before the document
// does, whose record of the display breaks follows the change from then on:
// so one of these is made with the editor, ahead of everything else that
// listens, and the editor's accessible reads from it.
class AccessibleEdits : public QObject
{
    Q_OBJECT

public:
    struct Edit
    {
        int position = 0;
        QString removed;
        QString inserted;
    };

    explicit AccessibleEdits(PageEditor *editor);
    // The one made with the editor, if any.
    static AccessibleEdits *of(QObject *editor);

    // The edits taken down since the last time, in order; each one's
    // position is in the text as it was then.
    std::vector<Edit> take();
    void clear();
    // Changes are taken down only while an accessible reads them.
    void setListened(bool listened);

    // The page's bytes from `start` to `end` in the editor's buffer, display breaks left out.
    static QByteArray pageBytes(const PageEditor *editor, long start, long end);

Q_SIGNALS:
    // The first change since the last take().
    void edited();

private:
    void aboutToChange(int position, int type, int length);
    // What the last insertion brought, once it is in.
    void readInsertion();

    PageEditor *m_editor;
    QPointer<EditorDocument> m_document;
    struct Pending : Edit
    {
        long insertedFrom = -1;
        long insertedBytes = 0;
    };
    std::vector<Pending> m_edits;
    bool m_listened = false;
};
