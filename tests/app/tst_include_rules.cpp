// The layers' include rules, checked on the source tree itself.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

namespace {

// One source file as the rules see it. Our headers are written relative to src/, the same form as
// path, so an entry of ours can be looked up directly as a key of the Tree.
struct SourceFile
{
    QString path;   // relative to src/, e.g. "tools/TSearchForm.cpp"
    QString folder; // "tools"
    QStringList ours;   // our headers included, relative to src/
    QStringList system; // <...> headers
    QString text;
};

using Tree = std::map<QString, SourceFile>;

// Reads every .h and .cpp below root, keyed by its path relative to root. The map is sorted, so
// the rules list their violations in path order whatever order the directory walk takes.
Tree readTree(const QString& root)
{
    // Multiline lets ^ match at each line's start. Only blanks may stand before the #, so an
    // include behind // is not counted. Capture 1 is the opening quote or bracket, capture 2 the
    // header.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    Tree tree;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString full = it.next();
        QFile file(full);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        SourceFile f;
        f.path = QDir(root).relativeFilePath(full);
        // "tools/TSearchForm.cpp" gives "tools"; a file lying directly in root gives its own name.
        f.folder = f.path.section(u'/', 0, 0);
        f.text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(f.text); m.hasNext();) {
            const auto match = m.next();
            (match.captured(1) == u"\"" ? f.ours : f.system).append(match.captured(2));
        }
        tree[f.path] = f;
    }
    return tree;
}

// Goes by the file name alone, in any folder. Such files are exempt from the app rule and the
// subsystem rule, so the ending is not to be used lightly for a new file.
bool isHandlerFile(const SourceFile& f)
{
    return f.path.endsWith(QStringLiteral("Handlers.cpp"));
}

// A header counts when it exists in Qt's widgets include directory, or when it is written with the
// module's prefix, as in QtWidgets/QLabel, which that directory lookup would not find.
bool isWidgetsHeader(const QString& header)
{
    return QFileInfo::exists(QStringLiteral(KORVAN_QT_WIDGETS_INCLUDE "/") + header) ||
           header.startsWith(QStringLiteral("QtWidgets/"));
}

// A header of ours that declares or pulls in a widget.
bool isWidgetHeader(const Tree& tree, const QString& header, QStringList seen = {})
{
    // seen is passed by value and holds the headers on the way down to this one, so two headers
    // including each other end the recursion. A header that is not in the tree counts as no widget
    // header.
    const auto it = tree.find(header);
    if (it == tree.end() || seen.contains(header))
        return false;
    seen.append(header);
    // Direct Qt includes settle it first; only then are our own headers followed, to any depth.
    for (const QString& h : it->second.system)
        if (isWidgetsHeader(h))
            return true;
    for (const QString& h : it->second.ours)
        if (isWidgetHeader(tree, h, seen))
            return true;
    return false;
}

QString folderOf(const QString& header)
{
    return header.section(u'/', 0, 0);
}

// The layers that must keep apart from each other. The folders text, platform, core and app are
// not among them and have rules of their own.
const QStringList Subsystems{QStringLiteral("command"), QStringLiteral("document"),
                             QStringLiteral("editing"), QStringLiteral("tools")};

using Rule = std::function<QStringList(const Tree&)>;

// Each rule lists its violations as "file: what".
const std::map<QString, Rule>& rules()
{
    // Built once, on the first call. The names are also the test's row names and the keys of the
    // expected breaks below, so renaming a rule means changing both places.
    static const std::map<QString, Rule> all{
        {QStringLiteral("text includes nothing of ours but text"),
         [](const Tree& tree) {
             QStringList out;
             for (const auto& [path, f] : tree)
                 if (f.folder == u"text")
                     for (const QString& h : f.ours)
                         if (folderOf(h) != u"text")
                             out << path + QStringLiteral(": ") + h;
             return out;
         }},
        {QStringLiteral("platform includes only platform and text"),
         [](const Tree& tree) {
             QStringList out;
             for (const auto& [path, f] : tree)
                 if (f.folder == u"platform")
                     for (const QString& h : f.ours)
                         if (folderOf(h) != u"platform" && folderOf(h) != u"text")
                             out << path + QStringLiteral(": ") + h;
             return out;
         }},
        {QStringLiteral("core includes only core, platform and text, and no widget header"),
         [](const Tree& tree) {
             QStringList out;
             for (const auto& [path, f] : tree) {
                 if (f.folder != u"core")
                     continue;
                 // One condition covers both breaks, so a header that is from a wrong folder and
                 // also brings in a widget is listed once.
                 for (const QString& h : f.ours)
                     if ((folderOf(h) != u"core" && folderOf(h) != u"platform" && folderOf(h) != u"text") ||
                         isWidgetHeader(tree, h))
                         out << path + QStringLiteral(": ") + h;
                 // Angle brackets in the output tell a Qt header included directly from one of
                 // ours.
                 for (const QString& h : f.system)
                     if (isWidgetsHeader(h))
                         out << path + QStringLiteral(": <") + h + u'>';
             }
             return out;
         }},
        {QStringLiteral("only app and the handler files include app"),
         [](const Tree& tree) {
             QStringList out;
             for (const auto& [path, f] : tree)
                 if (f.folder != u"app" && !isHandlerFile(f))
                     for (const QString& h : f.ours)
                         if (folderOf(h) == u"app")
                             out << path + QStringLiteral(": ") + h;
             return out;
         }},
        {QStringLiteral("subsystems include of each other only the document layer's plain headers"),
         [](const Tree& tree) {
             QStringList out;
             for (const auto& [path, f] : tree) {
                 // Handler files may include across the subsystems.
                 if (!Subsystems.contains(f.folder) || isHandlerFile(f))
                     continue;
                 for (const QString& h : f.ours) {
                     const QString to = folderOf(h);
                     // Headers of the file's own folder, and those of layers that are not
                     // subsystems, are none of this rule's business.
                     if (to == f.folder || !Subsystems.contains(to))
                         continue;
                     if (to != u"document" || isWidgetHeader(tree, h))
                         out << path + QStringLiteral(": ") + h;
                 }
             }
             return out;
         }},
        {QStringLiteral("only platform and text touch the text document and its cursors"),
         [](const Tree& tree) {
             // Matches calls with empty parentheses only, such as e.textCursor(). The file's raw
             // text is searched, so a mention in a comment or a string counts as well.
             static const QRegularExpression call(QStringLiteral(R"(\b(document|textCursor)\s*\(\s*\))"));
             QStringList out;
             // Reports the first call of each file, not every one.
             for (const auto& [path, f] : tree)
                 if (f.folder != u"platform" && f.folder != u"text" && call.match(f.text).hasMatch())
                     out << path + QStringLiteral(": ") + call.match(f.text).captured(0);
             return out;
         }},
    };
    return all;
}

void writeFile(const QString& path, const QByteArray& text)
{
    // Creates the parent folders as needed, so the files can be written in any order.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class IncludeRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Makes one row of each rule, so a failure is reported under the rule's own name and the
    // others still run.
    void sourceTreeKeepsTheRules_data()
    {
        QTest::addColumn<QString>("rule");
        for (const auto& [name, rule] : rules())
            QTest::newRow(qPrintable(name)) << name;
    }

    void sourceTreeKeepsTheRules()
    {
        QFETCH(QString, rule);
        // Widget headers are known by Qt's own list of them.
        QVERIFY(isWidgetsHeader(QStringLiteral("QPlainTextEdit")));
        const Tree tree = readTree(QStringLiteral(KORVAN_SOURCE_DIR "/src"));
        // An empty tree would satisfy every rule, so a file known to exist must have been read
        // first.
        QVERIFY(tree.count(QStringLiteral("app/TMainForm.h")) == 1);
        // Comparing the joined list with an empty string makes a failure print the violations
        // themselves.
        QCOMPARE(rules().at(rule)(tree).join(u'\n'), QString());
    }

    // A tree breaking each rule once: every rule finds its own break and no other.
    void eachRuleFindsItsBreak()
    {
        QTemporaryDir dir;
        const QString s = dir.path() + u'/';
        // The widget include is allowed in platform; only the one from core is a break.
        writeFile(s + QStringLiteral("platform/Edit.h"), "#include <QPlainTextEdit>\n#include \"core/X.h\"\n");
        writeFile(s + QStringLiteral("core/X.h"), "#include <QLabel>\n");
        // The rule for text looks at our own headers only, so QWidget adds no second entry.
        writeFile(s + QStringLiteral("text/View.h"), "#include <QWidget>\n#include \"platform/Edit.h\"\n");
        writeFile(s + QStringLiteral("app/Main.h"), "#include <QMainWindow>\n");
        writeFile(s + QStringLiteral("document/Guard.h"), "#include <QString>\n");
        writeFile(s + QStringLiteral("tools/Form.h"), "#include <QWidget>\n");
        // Includes app yet must appear in no list: this checks the exemption for handler files.
        writeFile(s + QStringLiteral("tools/FormHandlers.cpp"), "#include \"app/Main.h\"\n");
        // Breaks three rules at once, one line for each; the include of document/Guard.h is the
        // permitted case beside them.
        writeFile(s + QStringLiteral("command/Run.cpp"),
                  "#include \"document/Guard.h\"\n#include \"tools/Form.h\"\n"
                  "#include \"app/Main.h\"\nvoid f(E& e) { e.textCursor(); }\n");
        const Tree tree = readTree(s);
        const std::map<QString, QStringList> expected{
            {QStringLiteral("text includes nothing of ours but text"),
             {QStringLiteral("text/View.h: platform/Edit.h")}},
            {QStringLiteral("platform includes only platform and text"),
             {QStringLiteral("platform/Edit.h: core/X.h")}},
            {QStringLiteral("core includes only core, platform and text, and no widget header"),
             {QStringLiteral("core/X.h: <QLabel>")}},
            {QStringLiteral("only app and the handler files include app"),
             {QStringLiteral("command/Run.cpp: app/Main.h")}},
            {QStringLiteral(
                 "subsystems include of each other only the document layer's plain headers"),
             {QStringLiteral("command/Run.cpp: tools/Form.h")}},
            {QStringLiteral("only platform and text touch the text document and its cursors"),
             {QStringLiteral("command/Run.cpp: textCursor()")}},
        };
        // Whole lists are compared, so a rule that reports too much fails too. at() throws for a
        // missing key: a new rule needs its expected break here.
        for (const auto& [name, rule] : rules())
            QCOMPARE(rule(tree), expected.at(name));
    }
};

// The test only reads and writes files, so it runs without a display.
QTEST_GUILESS_MAIN(IncludeRulesTest)
#include "tst_include_rules.moc"
