#pragma once
// The filter dialog (form_filter, "数据过滤"): browse the item list or the
// member list by one attribute. It lists the values of the attribute (a pick
// list, or the suppliers in use); clicking a value reloads the target list
// and filters it in memory to the rows holding that value, while the dialog
// stays open. The first entry shows everything again.
//
// Keys (Edit1, the caller key): "leibie", "danwei", "guige", "gongyingshang"
// browse the item window (Form_Items), "leixing" and "xingbie" the member
// window (form_members); the windows are found through Register_List_Target
// (unit_search.h). The value goes into the filter as an escaped literal.
#include "core/dataset.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class Tform_filter : public QDialog {
    Q_OBJECT
public:
    explicit Tform_filter(QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Cancel;
    QLineEdit* Edit1;       // hidden: the caller key
    TZQuery* ZQuery1;       // kept for the window's parts; the entries are read off the window's thread

    // Handlers.
    void FormShow();
    void ListBox1Click();
    void BitBtn_OKClick();
    void BitBtn_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    ~Tform_filter() override;
    void setVisible(bool visible) override;

private:
    bool m_programmatic = false;
};

// The dialog while it exists (nullptr otherwise).
extern Tform_filter* form_filter;

// Opening protocol: when no filter dialog exists, creates one, sets the key
// and shows it modally; it is freed when closed.
void Show_Filter_Form(const QString& key);

// The lines of a pick-list text (CR LF, CR or LF between entries; the line
// break after the last entry ends it and adds no entry).
QStringList Pick_List_Lines(const QString& text);
