/*
 * Gives a window the texts of the chosen language by walking its object tree and overwriting
 * captions from an INI file. Translate_Form builds the file path from Language_Folder, which takes
 * its name from Ui_Language_Choice: the stored choice, or the system language turned into a
 * Windows identifier and looked up in kLanguageNames. translateOwned then visits the descendants
 * and translateObject picks the INI section by widget class. Object names serve as file name and
 * keys, so controls must exist and be named before the call. Load_Po_Translations is separate and
 * covers Qt's own texts.
 */
#include "widgets/translation.h"

#include "core/ini_file.h"
#include "core/program_paths.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>

#include <unicode/uloc.h>

#include <initializer_list>

namespace {

// The name is also the folder name that Language_Folder looks for, so changing a spelling here
// detaches the translations stored under the old one.
struct LanguageName {
    const char* name;
    std::initializer_list<int> ids;
};

// Windows language identifiers (primary language in the low ten bits,
// sublanguage above) and the English names of their languages.
const LanguageName kLanguageNames[] = {
    {"Chinese Simplified", {2052, 4100}},
    {"Chinese Traditional", {1028, 3076, 5124}},
    {"English", {1033, 2057, 3081, 4105, 5129, 6153, 7177, 8201, 9225, 10249, 11273, 13321}},
    {"Afrikaans", {1078}},
    {"Albanian", {1052}},
    {"Arabic", {1025, 2049, 3073, 4097, 5121, 6145, 7169, 8193, 9217, 10241, 11265, 12289, 13313, 14337, 15361, 16385}},
    {"Armenian", {1067}},
    {"Basque", {1069}},
    {"Azeri", {1068, 2092}},
    {"Belarusian", {1059}},
    {"Bulgarian", {1026}},
    {"Catalan", {1027}},
    {"Croatian", {1050}},
    {"Czech", {1029}},
    {"Danish", {1030}},
    {"Dutch", {1043, 2067}},
    {"Estonian", {1061}},
    {"Fars", {1065}},
    {"Finnish", {1035}},
    {"Faroese", {1080}},
    {"French", {1036, 2060, 3084, 4108, 5132}},
    {"Gaelic", {1084, 2108}},
    {"German", {1031, 2055, 3079, 4103, 5127}},
    {"Greek", {1032}},
    {"Hebrew", {1037}},
    {"Hindi", {1081}},
    {"Hungarian", {1038}},
    {"Icelandic", {1039}},
    {"Indonesian", {1057}},
    {"Italian", {1040, 2064}},
    {"Japanese", {1041}},
    {"Korean", {1042}},
    {"Latvian", {1062}},
    {"Lithuanian", {1063}},
    {"FYRO Macedonian", {1071}},
    {"Malay", {1086, 2110}},
    {"Maltese", {1082}},
    {"Marathi", {1102}},
    {"Norwegian", {1044, 2068}},
    {"Polish", {1045}},
    {"Portuguese", {1046, 2070}},
    {"Raeto", {1047}},
    {"Romanian", {1048, 2072}},
    {"Sanskrit", {1103}},
    {"Russian", {1049, 2073}},
    {"Serbian", {2074, 3098}},
    {"Setsuana", {1074}},
    {"Sorbian", {1070}},
    {"Slovenian", {1060}},
    {"Slovak", {1051}},
    {"Swedish", {1053}},
    {"Finland", {2077}},
    {"Uzbek", {1091, 2115}},
    {"Sutu", {1072}},
    {"Swahili", {1089}},
    {"Tamil", {1097}},
    {"Tatar", {1092}},
    {"Thai", {1054}},
    {"Turkish", {1055}},
    {"Tsonga", {1073}},
    {"Ukrainian", {1058}},
    {"Urdu", {1056}},
    {"Vietnamese", {1066}},
    {"Xhosa", {1076}},
    {"Yiddish", {1085}},
    {"Zulu", {1077}},
    {"Tagalog", {1124}},
};

// Passing the present text as the default turns a missing key into a rewrite of the same text,
// which also lets callers chain reads over several sections.
QString readText(const TIniFile& ini, const QString& section, const QString& key, const QString& current)
{
    return ini.ReadString(section, key, current);
}

// A line edit that belongs to a combo box, a date or a spin box.
bool innerEdit(const QWidget* w)
{
    // Climbs from the edit towards its window, since the owning box may be more than one level up.
    // Translating such an edit would overwrite the value its box shows.
    for (const QObject* p = w->parent(); p; p = p->parent()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
        if (p->isWidgetType() && static_cast<const QWidget*>(p)->isWindow()) break;
    }
    return false;
}

// Sets the text of one object from the section for its class; an object called BitBtn_OK is looked
// up as "BitBtn_OK.caption". Unnamed objects have no key and are left alone.
void translateObject(const TIniFile& ini, QObject* o)
{
    const QString name = o->objectName();
    if (name.isEmpty()) return;
    const QString caption = name + QStringLiteral(".caption");
    const QString text = name + QStringLiteral(".text");

    if (auto* a = qobject_cast<QAction*>(o)) {
        if (!a->isSeparator()) a->setText(readText(ini, QStringLiteral("MenuItem"), caption, a->text()));
        return;
    }
    // Menus are tested before the window check below, because a QMenu is itself a popup window and
    // would otherwise be looked up under "Form".
    if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(readText(ini, QStringLiteral("MenuItem"), caption, m->title()));
        return;
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return;
    if (w->isWindow()) {
        w->setWindowTitle(readText(ini, QStringLiteral("Form"), caption, w->windowTitle()));
        return;
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        b->setText(readText(ini, QStringLiteral("Button"), caption, b->text()));
        // The second read defaults to the result of the first, so an entry under "BitBtn" wins
        // over one under "Button".
        b->setText(readText(ini, QStringLiteral("BitBtn"), caption, b->text()));
    } else if (auto* t = qobject_cast<QToolButton*>(w)) {
        t->setText(readText(ini, QStringLiteral("SpeedButton"), caption, t->text()));
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        r->setText(readText(ini, QStringLiteral("RadioButton"), caption, r->text()));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setText(readText(ini, QStringLiteral("CheckBox"), caption, c->text()));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(readText(ini, QStringLiteral("GroupBox"), caption, g->title()));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        // Labels, static texts and captioned panels are all labels here.
        for (const char* section : {"Label", "StaticText", "Panel"})
            l->setText(readText(ini, QLatin1String(section), caption, l->text()));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (!innerEdit(e)) {
            e->setText(readText(ini, QStringLiteral("Edit"), text, e->text()));
            e->setText(readText(ini, QStringLiteral("MaskEdit"), text, e->text()));
        }
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(readText(ini, QStringLiteral("Memo"), text, m->toPlainText()));
    } else if (auto* m = qobject_cast<QTextEdit*>(w)) {
        m->setPlainText(readText(ini, QStringLiteral("Memo"), text, m->toPlainText()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // A tab's caption is held by the tab widget, not by the page, so it is set from here under
        // the page's object name. Pages without a name keep their caption.
        for (int i = 0; i < tabs->count(); ++i) {
            const QString page = tabs->widget(i)->objectName();
            if (!page.isEmpty())
                tabs->setTabText(i, readText(ini, QStringLiteral("TabSheet"), page + QStringLiteral(".caption"),
                                             tabs->tabText(i)));
        }
    }
}

// Every component the window owns, in creation order: its children and
// theirs, but not the controls of another window it holds (only that
// window's caption); menus are walked into.
void translateOwned(const TIniFile& ini, QObject* parent)
{
    // The loop walks a copy, because setting a text can make a widget add child objects to the
    // live list.
    const QObjectList children = parent->children();
    for (QObject* c : children) {
        translateObject(ini, c);
        auto* w = qobject_cast<QWidget*>(c);
        // A held window has just had its title set; going deeper would translate controls that
        // belong to that window's own file. Menus count as windows too and are exempted so that
        // their actions are reached.
        if (w && w->isWindow() && !qobject_cast<QMenu*>(w)) continue;
        translateOwned(ini, c);
    }
}

} // namespace

// Matches the whole identifier without falling back to the primary language: 5127 gives "German",
// while the unlisted 6151 gives an empty name. For Spanish, 5130 matches because 5130 - 4106 is
// exactly 1024.
QString Ui_Language_Name_Of(int languageId)
{
    for (const LanguageName& l : kLanguageNames)
        for (int id : l.ids)
            if (id == languageId) return QString::fromLatin1(l.name);
    // Spanish: 1034, 2058 and every identifier from 4106 to 20490 in steps of 1024.
    if (languageId == 1034 || languageId == 2058 ||
        (languageId >= 4106 && languageId <= 20490 && (languageId - 4106) % 1024 == 0))
        return QStringLiteral("Spanish");
    return QString();
}

// Reduces the name to the language_REGION form before asking ICU: "zh-CN.UTF-8" becomes
// "zh_CN.UTF_8", is cut at the dot to "zh_CN" and yields 2052.
int Language_Id_Of_Locale(const QString& localeName)
{
    QString n = localeName;
    n.replace(QLatin1Char('-'), QLatin1Char('_'));
    const int dot = int(n.indexOf(QLatin1Char('.')));
    if (dot >= 0) n.truncate(dot);
    // These names stand for no particular language, so they count as unknown and never reach ICU.
    if (n.isEmpty() || n == QLatin1String("C") || n == QLatin1String("POSIX")) return 0;
    const QByteArray id = n.toLatin1();
    // The low 16 bits of a Windows locale identifier are the language identifier; the bits above
    // carry the sort order.
    return int(uloc_getLCID(id.constData()) & 0xFFFF);
}

QString Ui_Language_Name()
{
    // The first user-interface language is the preferred one. It can differ from the locale's
    // name, which Ui_Language_Id uses, so the two functions may report different languages.
    const QStringList ui = QLocale::system().uiLanguages();
    return Ui_Language_Name_Of(Language_Id_Of_Locale(ui.isEmpty() ? QLocale::system().name() : ui.constFirst()));
}

QString Ui_Language_Id()
{
    // Pads to four digits in base 16 and raises the letters: 2074 becomes "081a" and then "081A".
    // An unknown locale gives "0000".
    return QStringLiteral("%1").arg(Language_Id_Of_Locale(QLocale::system().name()), 4, 16, QLatin1Char('0')).toUpper();
}

QString Ui_Language_Choice()
{
    // The stored choice is preferred whenever its key is present. The section name must stay
    // spelled as it is, or existing files would no longer be matched.
    const TIniFile ini(Program_Path(QStringLiteral("Privates/Languages.ini")));
    if (ini.ValueExists(QStringLiteral("Langeuages"), QStringLiteral("Name")))
        return ini.ReadString(QStringLiteral("Langeuages"), QStringLiteral("Name"));
    return Ui_Language_Name();
}

// Both ways out end in a slash, because Translate_Form appends the file name directly.
QString Language_Folder()
{
    QString folder = Program_Dir(QStringLiteral("Languages"));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString name = Ui_Language_Choice();
    if (name.isEmpty()) return folder;
    // An existing folder of another letter case counts as the same folder.
    const QString resolved = Program_Path(QStringLiteral("Languages/") + name);
    return resolved + QLatin1Char('/');
}

// Texts already on the controls are the defaults, so calling this again after a change of language
// keeps the earlier translation wherever the new file has no key.
void Translate_Form(QWidget* window)
{
    if (!window || window->objectName().isEmpty()) return;
    const QString file = Language_Folder() + window->objectName() + QStringLiteral(".ini");
    if (!QFileInfo::exists(file)) return;
    const TIniFile ini(file);
    // The window's own title is set here because translateOwned begins with the children and does
    // not handle the object it is given.
    window->setWindowTitle(
        ini.ReadString(QStringLiteral("Form"), window->objectName() + QStringLiteral(".caption"), window->windowTitle()));
    translateOwned(ini, window);
}

bool Load_Po_Translations()
{
    // Only success is remembered, so a call that came too early or found no catalogue can be
    // repeated.
    static QTranslator* installed = nullptr;
    if (installed) return true;
    if (!QCoreApplication::instance()) return false;
    const QString name = QStringLiteral("qtbase_zh_CN.qm");
    QStringList candidates{Program_Path(QStringLiteral("languages/") + name),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + name};
    for (const QString& file : candidates) {
        if (!QFileInfo::exists(file)) continue;
        // The application owns the translator, which has to stay alive for as long as it is
        // installed.
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(file) && QCoreApplication::installTranslator(t)) {
            installed = t;
            return true;
        }
        // A file that fails to load or install is dropped and the next candidate gets its turn.
        delete t;
    }
    return false;
}
