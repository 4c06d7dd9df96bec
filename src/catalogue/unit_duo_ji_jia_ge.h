#pragma once
#include <functional>
// The quantity-break price window TForm_DUO_JI_JIA_GE ("多级价格", component
// Form_DUO_JI_JIA_GE, global form_duo_ji_jia_ge): lists, adds and deletes the
// tiers of DUO_JI_JIA_GE_BIAO. A tier prices a sale line of its item (ID1)
// from its quantity (SHU_LIANG) on at its price (JIA_GE); the sales window
// reads them when it checks a line.
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSource;
class TDBGrid;
class TZQuery;

class TForm_DUO_JI_JIA_GE : public TDialogForm, public Multi_Price_Entries {
    Q_OBJECT
public:
    explicit TForm_DUO_JI_JIA_GE(QWidget* parent = nullptr);
    ~TForm_DUO_JI_JIA_GE() override;

    // The opener's item: the id and the barcode (both may be empty).
    void Set_Item(const QString& itemIdText, const QString& barcode) override;

    QLineEdit* Edit_ID = nullptr;          // read-only: the picked item's id
    QLineEdit* Edit_TIAO_MA = nullptr;
    QLineEdit* Edit_PIN_MING = nullptr;
    QLineEdit* Edit_SHU_LIANG = nullptr;
    QLineEdit* Edit_JIA_GE = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QPushButton* Button3 = nullptr;        // "选择商品"
    QPushButton* Button1 = nullptr;        // "添加"
    QPushButton* Button_Delete = nullptr;  // "删除选择"
    QPushButton* Button_Close = nullptr;
    TDBGrid* DBGrid_Duo_Ji_Jia_Ge = nullptr;
    TZQuery* ZQuery_DUO_JI_JIA_GE = nullptr;
    TDataSource* Datasource_DUO_JI_JIA_GE = nullptr;

    // Lists every tier (blank barcode box) or the tiers of the barcode.
    void Edit_TIAO_MAChange();
    void Edit_TIAO_MAExit();
    void Button3Click();
    // True when a tier was added.
    bool Button1Click();
    void Button_DeleteClick();
    // The picker's hand-over for the key "form_duo_ji_jia_ge"; true when the
    // picker may close (at most one row chosen).
    bool Take_Picked_Items(const QList<QVariantMap>& rows);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tiers of the barcode typed (every tier without one), read off the
    // window's thread (Open_And_Fill), then after.
    void listTiers(std::function<void()> after = {});
    void setupGrid();
    void zeroBoxes();
};

extern TForm_DUO_JI_JIA_GE* form_duo_ji_jia_ge;
