#pragma once
// User-interface translation. A window's captions and texts can be replaced
// from a per-window file of the chosen language, and the framework's own
// texts (standard buttons, file dialogs) come from Qt's Chinese catalogue.
//
// Language choice: "Privates/Languages.ini" [Langeuages] Name, else the
// English name of the system's user-interface language. Language folder:
// "Languages/<name>/" under the program folder ("Languages/" itself for an
// empty name). A window's file: <folder><component name>.ini, UTF-8, one
// section per kind of control, keys "<component name>.caption" or ".text".
#include <QString>

class QWidget;

// English name of a Windows language identifier (2052 -> "Chinese
// Simplified", 1028 -> "Chinese Traditional"); empty when not in the table.
QString Ui_Language_Name_Of(int languageId);
// Windows language identifier of a locale name ("zh_CN" -> 0x0804, "en-US"
// -> 0x0409); 0 when unknown.
int Language_Id_Of_Locale(const QString& localeName);
// The name of the system's user-interface language (empty when unknown).
QString Ui_Language_Name();
// The language identifier of the user's locale as four hex digits ("0804").
QString Ui_Language_Id();

// The name of the chosen language (see above).
QString Ui_Language_Choice();
// The language folder, with a trailing '/'. "Languages" is created when
// missing; the language folder is not.
QString Language_Folder();

// Replaces the window's caption and the captions and texts of its controls
// from its translation file. A missing file, section or key leaves the
// design text. Combo boxes, grids, date edits, check lists and tool bars are
// not translated.
void Translate_Form(QWidget* window);

// Installs Qt's Chinese catalogue for the framework's own texts, once per
// process: "languages/qtbase_zh_CN.qm" of the program folder when present,
// else the one installed with Qt. A missing catalogue is skipped silently.
// Returns true when a catalogue is installed.
bool Load_Po_Translations();
