#pragma once
// The unpack rules window TForm_Zero (global form_zero), "商品拆零": the
// rules by which one big pack opens into small units when the small unit
// runs out at the till (CHAI_LING_BIAO, read by Unpack_Bulk_Item). Lists,
// adds, enables, disables and deletes rules; every change is committed row
// by row as it is posted.
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TDataSource;
class TDBGrid;
class TZQuery;

class TForm_Zero : public TDialogForm, public Zero_Entries {
    Q_OBJECT
public:
    explicit TForm_Zero(QWidget* parent = nullptr);   // FormCreate
    ~TForm_Zero() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Zero = nullptr;
    QLabel* Label1 = nullptr;
    TDBGrid* DBGrid_CHAI_LING_BIAO = nullptr;
    TZQuery* ZQuery_CHAI_LING_BIAO = nullptr;
    TDataSource* Datasource_CHAI_LING_BIAO = nullptr;
    TZQuery* ZQuery1 = nullptr;
    QPushButton* BitBtn_Qi_Yong1 = nullptr;   // 启用当前
    QPushButton* BitBtn_Guan_Bi1 = nullptr;   // 关闭当前
    QPushButton* BitBtn6 = nullptr;           // 启用所有
    QPushButton* BitBtn7 = nullptr;           // 关闭所有
    QPushButton* BitBtn8 = nullptr;           // 删除选择
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;               // big-pack barcode
    QPushButton* BitBtn3 = nullptr;           // pick the big pack
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;               // small-unit barcode
    QPushButton* BitBtn4 = nullptr;           // pick the small unit
    QLabel* Label4 = nullptr;
    QLineEdit* Edit3 = nullptr;               // small units per big pack
    QCheckBox* CheckBox1 = nullptr;           // new rules are enabled
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QPushButton* BitBtn1 = nullptr;           // add
    QPushButton* BitBtn_Close = nullptr;

    // Save a new rule; false when refused (the offending box has the focus).
    bool BitBtn1Click();
    void BitBtn_Qi_Yong1Click();
    void BitBtn_Guan_Bi1Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Setup_Grid_Columns();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Set_Current_Enabled(bool on, const QString& question, const QString& done);
    void Set_All_Enabled(bool on, const QString& question, const QString& done);
    void Pick_Barcode(bool big);
};

extern TForm_Zero* form_zero;
