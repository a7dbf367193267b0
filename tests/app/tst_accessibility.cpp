// What a screen reader finds in the windows, read through Qt's accessibility interfaces as the
// AT-SPI bridge reads them.
#include "MainFormFixture.h"

#include "tools/TNewForm.h"
#include "tools/TSearchForm.h"

#include <QAccessible>
#include <QLineEdit>

namespace {

struct Found
{
    QObject* object;
    QAccessible::Role role;
    QString name;
};

// Every interface below root, as a reader walks the tree.
void walk(QAccessibleInterface* node, QList<Found>& out)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child)
            continue;
        out.append({child->object(), child->role(), child->text(QAccessible::Name)});
        walk(child, out);
    }
}

QList<Found> tree(QWidget* window)
{
    QList<Found> out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (root)
        walk(root, out);
    return out;
}

// Controls a reader announces by name: without one they are only "text" or "progress bar".
bool needsName(QAccessible::Role role)
{
    return role == QAccessible::EditableText || role == QAccessible::ProgressBar ||
           role == QAccessible::SpinBox || role == QAccessible::ComboBox;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editorsAreNamed()
    {
        MainFormFixture f;
        f.form().show();
        QStringList names;
        for (QWidget* editor : {static_cast<QWidget*>(f.form().TextEdit),
                                static_cast<QWidget*>(f.form().CommandEdit)}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(editor);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::EditableText);
            names << a->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("本文"), QStringLiteral("コマンド")}));
    }

    // The scratch field for the clipboard is never on screen: a reader does not meet it.
    void hiddenClipboardFieldIsNotExposed()
    {
        MainFormFixture f;
        f.form().show();
        QVERIFY(f.form().ClpEdit);
        for (const Found& item : tree(&f.form()))
            QVERIFY2(item.object != f.form().ClpEdit, "ClpEdit is in the accessibility tree");
    }

    // Every field, bar and box of every window has a name.
    void everyControlIsNamed()
    {
        MainFormFixture f;
        f.form().show();
        f.runCommand(QStringLiteral("scan=memo>new>>"));
        QVERIFY(f.form().NewForm && f.form().NewForm->isVisible());
        f.form().SearchForm->show();
        int checked = 0;
        for (QWidget* window :
             {static_cast<QWidget*>(&f.form()), static_cast<QWidget*>(f.form().NewForm),
              static_cast<QWidget*>(f.form().SearchForm)}) {
            for (const Found& item : tree(window)) {
                if (!needsName(item.role))
                    continue;
                ++checked;
                QVERIFY2(!item.name.isEmpty(),
                         qPrintable(window->objectName() + u'/' +
                                    (item.object ? item.object->objectName() : QString())));
            }
        }
        // Both editors, the load progress, the viewer's text and the search window's two.
        QCOMPARE(checked, 6);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
