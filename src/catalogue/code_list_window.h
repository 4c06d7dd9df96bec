#pragma once
// The frame of the two code tables' windows: gift cards (LI_PIN_KA_BIAO,
// keyed by KA_HAO) and promo codes (YOU_HUI_MA_BIAO, keyed by MING_CHENG).
// Both list their codes, add and edit one code at a time on TabSheet_Add,
// refuse an empty or duplicate code (letter case ignored), find, search,
// sort, export, print the list and print barcode labels of the current
// code. The windows add their number boxes, columns, status line and label
// texts; everything else is here.
#include "window_base/list_window.h"

#include "core/currency.h"
#include "core/value_kinds.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class ReportTable;

// What tells the two windows apart, besides their own boxes.
struct Code_Window_Texts {
    QString table;               // "LI_PIN_KA_BIAO"
    QString keyField;            // "KA_HAO"
    const char* keyEdit;         // "Edit_KA_HAO"
    const char* groupBox;        // "GroupBox_gift_cards"
    QString groupCaption;        // "礼品卡："
    QString keyLabel;            // "*  卡号："
    QString listCaption, addCaption, editCaption;
    QString emptyKey;            // "礼品卡卡号不能为空。"
    QString duplicateKey;        // "礼品卡已存在，请重新输入。"
    QString duplicateSql;        // the code's row (Lookup_Sql), one bound value
    QString locateCaption, locatePrompt, notFound;
    QString noLabels;            // "请添加要打印的礼品卡。"
    QString labelPrompt;         // "请输入要打印的礼品卡标签数量："
    QString listTemplate;        // "gift_card.lrf"
    QString labelTemplate;       // "Gift_Card_Label.lrf"
    QString labelDataSet;        // "frDBDataSet_Gift_Card_Label"
    QStringList labelFields;     // BIAO_TI, MING_CHENG, MIAN_ZHI
    int exportFrom = 0;          // the first exported field (0: the "序号" column too)
    // The list template's named texts (its print time and page number are
    // the same in both and set by the window).
    QList<QPair<QString, QString>> listTexts;
    QStringList listMoneyValues;                // its value objects in the money format
    // Status hints by component name (the close button's is the same in both
    // and set by the window).
    QList<QPair<const char*, QString>> hints;
};

class TCode_List_Window : public TListWindow {
    Q_OBJECT
public:
    TCode_List_Window(const QString& componentName, const Code_Window_Texts& texts);

    QPushButton* SpeedButton_List = nullptr;
    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    QPushButton* SpeedButton_Print_Label = nullptr;
    QPushButton* SpeedButton_Locate = nullptr;
    QPushButton* SpeedButton_Search = nullptr;
    QPushButton* SpeedButton_Sort = nullptr;
    QPushButton* SpeedButton_Print = nullptr;
    QPushButton* SpeedButton_Export = nullptr;
    QPushButton* SpeedButton_All = nullptr;
    QAction* MenuItem_Add = nullptr;
    QAction* MenuItem_Edit = nullptr;
    QAction* MenuItem_Delete = nullptr;
    QAction* MenuItem_Locate = nullptr;
    QAction* MenuItem_Search = nullptr;
    QMenu* MenuItem_Go_To = nullptr;
    QAction* MenuItem_Go_To_First = nullptr;
    QAction* MenuItem_Go_To_Last = nullptr;
    QAction* MenuItem_Print_Label = nullptr;
    QAction* MenuItem_Edit_Mode = nullptr;
    QAction* MenuItem_Show_All = nullptr;

    QWidget* TabSheet_Add = nullptr;
    QWidget* Panel_Center = nullptr;
    QGroupBox* Group_Box = nullptr;              // GroupBox_gift_cards / GroupBox_promo_codes
    QLabel* Label1 = nullptr;
    QLineEdit* Key_Edit = nullptr;               // Edit_KA_HAO / Edit_MING_CHENG
    QLabel* Label5 = nullptr;
    QLineEdit* Edit_BEI_ZHU = nullptr;           // never shown
    QCheckBox* CheckBox_ZHUANG_TAI = nullptr;    // never shown
    QRadioButton* RadioButton_Tian_Jia = nullptr;
    QRadioButton* RadioButton_Bian_Ji = nullptr;
    QLabel* Label_Bi_Tian = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    void SpeedButton_ListClick();
    void SpeedButton_AddClick();
    void SpeedButton_EditClick();
    void SpeedButton_AllClick();
    void SpeedButton_LocateClick();
    void SpeedButton_PrintClick();
    void SpeedButton_Print_LabelClick();
    void SpeedButton_ExportClick();
    void MenuItem_Edit_ModeClick();
    void BitBtn_CancelClick();
    // Save and save-and-new; the sender's name tells them apart. True when saved.
    bool BitBtn_SaveClick(const QString& senderName);
    // The add page in add mode: its save-and-add enabled, its caption, and
    // the hidden status and note of a new code (usable, no note).
    void TabSheet_AddShow();
    // The launcher's entries: the list, or the add page (what was typed
    // there is kept), both in add mode.
    void Show_List_In_Add_Mode();
    void Show_Add_Page();
    void TabSheet_ListShow();
    bool Adding() const;

    QWidget* Focus_Target() const override;
    bool FormKeyDown(QKeyEvent* event) override;
    // The values of one label of the current row, in labelFields order.
    virtual QVariantList Label_Row() const = 0;

protected:
    // --- what a window adds -----------------------------------------------------------
    // Its rows of the add page, after the code row.
    virtual void Build_Number_Boxes(QGridLayout* grid, int firstRow) = 0;
    // The number boxes at 0: for a new code (creation, Add), or after
    // Cancel and a save.
    virtual void Reset_Number_Boxes(bool newCode) = 0;
    // The number boxes from the current row (Edit).
    virtual void Load_Number_Boxes() = 0;
    // The columns the number boxes write, with their values; a column left
    // out keeps its stored value (edit) or stays unset (add).
    virtual QList<QPair<QString, QVariant>> Number_Values() const = 0;
    // The last box of the page (Enter and Down go to BitBtn_Save from it).
    virtual QLineEdit* Last_Box() const = 0;
    QString List_Caption() const override { return m_texts.listCaption; }
    void Page_Shown(QWidget* page) override;
    bool Editor_Focus_Key(QWidget* focus, int key) override;

    // Leaves a money box: its value written back in the format (0 when
    // nothing convertible was typed).
    static void Format_Box(QLineEdit* box, const QString& format);
    QLineEdit* Number_Box(const char* name, const QString& caption, QGridLayout* grid, int row,
                          Value_Kind kind = Value_Kind::Text);
    // A number box that holds money: a scanner's burst typed into it is
    // refused, and a save refuses an amount beyond a money box's bound
    // ("金额不能大于99999999。").
    QLineEdit* Amount_Box(const char* name, const QString& caption, QGridLayout* grid, int row);
    const Code_Window_Texts& Texts() const { return m_texts; }

    // Builds the add page with the window's number boxes and opens the
    // list (the end of the derived constructor).
    void Finish_Window();

private:
    void buildToolbar();
    void buildEditor();
    void clearEditor();

    Code_Window_Texts m_texts;
};
