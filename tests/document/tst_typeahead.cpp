#include "document/typeahead.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

struct KeyTarget : QWidget
{
    QString typed;
    std::function<void(const QString &)> pressed;
    void keyPressEvent(QKeyEvent *event) override
    {
        typed += event->text();
        if (pressed)
            pressed(event->text());
    }
};

void postKey(QObject *target, char16_t key)
{
    const QString text(QChar{key});
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyPress, QChar(key).toUpper().unicode(), Qt::NoModifier, text));
}

} // namespace

class TestTypeAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysKeepTheirOrderAcrossKeepers();
};

// A key one keeper kept starts, as it is played back, work that holds the
// input with another (a shortcut that starts Save after a Replace All): the
// keys the first still keeps come before those typed while the work runs.
void TestTypeAhead::keysKeepTheirOrderAcrossKeepers()
{
    KeyTarget target;
    TypeAhead first;
    TypeAhead second;
    target.pressed = [&](const QString &text) {
        if (text != QLatin1String("a"))
            return;
        second.hold(nullptr);
        postKey(&target, u'z');
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        second.release();
    };
    first.hold(nullptr);
    postKey(&target, u'a');
    postKey(&target, u'b');
    postKey(&target, u'c');
    QCoreApplication::processEvents();
    QVERIFY(target.typed.isEmpty());
    first.release();
    QTRY_COMPARE(target.typed, QStringLiteral("abcz"));
    QTRY_VERIFY(!first.isBusy() && !second.isBusy());
}

QTEST_MAIN(TestTypeAhead)
#include "tst_typeahead.moc"
