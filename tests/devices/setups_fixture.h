#pragma once
// What the settings-window tests share: a fresh program folder with an
// upgraded database on the shared connection, scripted dialogs, a fixed list
// of installed printers, and small readers of rows and files.
#include "devices/unit_setups.h"
#include "core/connection.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "shell/unit_main.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QApplication>
#include <QVariant>
#include <memory>

class SetupsFixture {
public:
    SetupsFixture()
    {
        // The upgrade is what the settings rows get their columns from.
        m_folder = std::make_unique<ProgramFolderFixture>(ProgramFolderFixture::Upgraded);
        if (!m_folder->ok() || !m_folder->openShared()) return;
        Reset_Global_Settings();
        Set_Current_Formats(QStringLiteral("0.00"), QStringLiteral("0.00"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        usePrinters({QStringLiteral("Receipt"), QStringLiteral("Office Laser")}, QStringLiteral("Office Laser"));
        m_dialogs->onFile = [this](const FileRequest& r) {
            requests << r;
            return chosenFile;
        };
        m_ok = true;
    }
    ~SetupsFixture()
    {
        if (form_setups) delete form_setups;
        Set_Setups_Printer_Query({});
        Set_Printer_Query({}, {});
        m_dialogs.reset();
        Shared_Connection().close();
        m_folder.reset();
        Reset_Global_Settings();
    }
    bool ok() const { return m_ok; }

    ScriptedDialogs& dialogs() { return *m_dialogs; }
    QString path() const { return m_folder->path(); }

    void usePrinters(const QStringList& names, const QString& defaultName)
    {
        Set_Setups_Printer_Query([names, defaultName] { return Installed_Printers{names, defaultName}; });
        Set_Printer_Query([names] { return names; }, [defaultName] { return defaultName; });
    }

    // This machine as a till (not the database server) or as the server.
    void actAsTill(bool till)
    {
        TIniFile(Program_Dir(QStringLiteral("Privates")) + QStringLiteral("/connection.ini"))
            .WriteString(QStringLiteral("Connection"), QStringLiteral("Ip"),
                         till ? QStringLiteral("192.0.2.1") : QString());
    }

    // A fresh settings window (the previous one, if any, is freed first),
    // shown as a clerk sees it: its buttons are clicked and its boxes typed
    // into through it.
    Tform_setups* window()
    {
        if (form_setups) delete form_setups;
        auto* w = new Tform_setups;
        w->show();
        QApplication::setActiveWindow(w);
        return w;
    }

    // The control with its page in front, as the page's menu entry opens it
    // (the window shows one page at a time, without tabs).
    static QWidget* onPage(QWidget* control)
    {
        auto* setups = qobject_cast<Tform_setups*>(control->window());
        if (setups && !control->isVisible())
            for (int i = 0; i < setups->PageControl1->count(); ++i)
                if (setups->PageControl1->widget(i)->isAncestorOf(control)) setups->Show_Setups_Page(i);
        return control;
    }

    // First-row value of a settings column, as text ("<null>" for NULL).
    static QString column(const QString& table, const QString& column)
    {
        QSqlQuery q = Sql_Exec(Shared_Connection(), QStringLiteral("select ") + column + QStringLiteral(" from ") + table);
        if (!q.next()) return QStringLiteral("<no row>");
        const QVariant v = q.value(0);
        if (v.isNull()) return QStringLiteral("<null>");
        if (v.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        return v.toString();
    }
    static void setColumn(const QString& table, const QString& column, const QVariant& value)
    {
        Sql_Exec(Shared_Connection(), QStringLiteral("update ") + table + QStringLiteral(" set ") + column
                                          + QStringLiteral("=?"), {value});
    }
    // An INI value ("<missing>" when the file or key is missing).
    static QString ini(const QString& file, const QString& section, const QString& key)
    {
        const QString path = Program_Path(file);
        if (!QFileInfo(path).isFile()) return QStringLiteral("<missing>");
        TIniFile f(path);
        if (!f.ValueExists(section, key)) return QStringLiteral("<missing>");
        return f.ReadString(section, key);
    }
    static void writeIni(const QString& file, const QString& section, const QString& key, const QString& value)
    {
        const QString path = Program_Path(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        TIniFile(path).WriteString(section, key, value);
    }
    static QByteArray fileBytes(const QString& file)
    {
        QFile f(Program_Path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        const QString path = Program_Path(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }

    QString chosenFile;
    QList<FileRequest> requests;

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    bool m_ok = false;
};
