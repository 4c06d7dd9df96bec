#pragma once
// The item picture viewer Tform_show_picture (global form_show_picture,
// caption "显示图片"): a small modal window at the till that shows the
// stored picture (SHANG_PIN_BIAO.TU_PIAN) and the main details of one item,
// found by its id or else by its barcode, and steps through the lines of the
// open sale ("上一条↑", "下一条↓"). It only reads.
#include "window_base/module_entries.h"

#include <QDialog>
#include <QImage>
#include <QSize>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tform_show_picture : public QDialog, public Show_Picture_Entries {
    Q_OBJECT
public:
    explicit Tform_show_picture(QWidget* parent = nullptr);
    ~Tform_show_picture() override;

    // The item id and the barcode (trimmed).
    void Set_Texts(const QString& text1, const QString& text2) override;

    QLineEdit* Edit1 = nullptr;   // "商品编号：" (not typeable)
    QLineEdit* Edit2 = nullptr;   // "条码："
    QPushButton* BitBtn_Search = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QPushButton* BitBtn_Up = nullptr;
    QPushButton* BitBtn_Down = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // The item's picture as stored (null when none); Image1 shows it whole.
    QImage Picture() const { return m_picture; }

    void BitBtn_SearchClick();
    // One line back or forward in the sales window's lines, then a search.
    void BitBtn_UpClick();
    void BitBtn_DownClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepSaleLine(bool forward);
    // The room Image1 has for the picture.
    QSize Picture_Room();
    QImage m_picture;
    bool m_shown = false;
};

extern Tform_show_picture* form_show_picture;
