/*
 * Queries are answered from public fields that a test fills in beforehand, while commands mostly
 * just add their name to calls, so a test can check their order. Two commands also change later
 * answers: Find_Member sets the card that Sale_Member looks at, and the entry left by
 * Lock_Paid_Sale closes the sale. Commands that would add lines record the call and leave the line
 * table alone.
 */
#pragma once
// An open sale for the payment window's tests: a module window named
// "form_sales" that implements Open_Sale over a line table of its own and
// records what the payment window asks of it.
#include "checkout/open_sale.h"
#include "checkout_fixture.h"
#include "sale_model/item_lines.h"
#include "window_base/module_form.h"

#include <QStringList>

class Fake_Open_Sale : public TModuleForm, public Open_Sale {
public:
    Fake_Open_Sale() : TModuleForm(QStringLiteral("form_sales")) {}

    // What the sale holds; the tests fill these in.
    Sale_Table lines;
    // Lines placed in settlement.sale are replaced when the settlement is read; a test puts them
    // in the table above.
    Sale_Settlement settlement;
    // Not owned: the test keeps the dataset alive for as long as this window may hand it out.
    TMemDataset* member = nullptr;   // the member row, or none
    QString memberCard;
    QString shopName = QStringLiteral("测试小店");
    bool pictureMode = false;

    // What the payment window did, in order ("Show_Paid_Sale", "Clear_Sale", ...).
    QStringList calls;
    QList<Paid_Sale> paid;
    QStringList notes;

    Sale_Settlement Sale_For_Settlement() const override
    {
        Sale_Settlement s = settlement;
        // The lines are read afresh at each call, so edits made through Sale_Lines show up here,
        // but the totals in settlement are not worked out again. The cast is needed because this
        // method is const and the reader takes a table it may change.
        s.sale.lines = Read_Sale_Lines(const_cast<TMemDataset&>(lines.table));
        return s;
    }
    TDataSet& Sale_Lines() override { return lines.table; }
    QString Salesman() const override { return settlement.salesman; }
    QString Member_Card_Text() const override { return memberCard; }
    TDataSet* Sale_Member(bool typedCardOnly) override
    {
        // With typedCardOnly, a member row without a card text counts as no member.
        if (typedCardOnly && memberCard.isEmpty()) return nullptr;
        return member;
    }
    bool Member_Info_Shown() const override { return member != nullptr; }
    QString Shop_Name_Text() const override { return shopName; }
    QString Till_Text() const override { return settlement.sale.till; }
    bool Is_Picture_Mode() const override { return pictureMode; }
    // The log doubles as state: clearing calls after a lock opens the sale again, while Clear_Sale
    // does not.
    bool Is_Sale_Open() const override { return !calls.contains(QStringLiteral("Lock_Paid_Sale")); }
    QString Shipping_Fee_Text() const override { return settlement.shippingText; }
    bool Has_Shipping() const override { return settlement.hasShipping; }
    QString Find_Member(const QString& card) override
    {
        calls << QStringLiteral("Find_Member");
        // The stored card is trimmed but the returned text is not: " VIP1 " is kept as "VIP1" and
        // comes back with its spaces. The member row is left as the test set it.
        memberCard = card.trimmed();
        return card;
    }
    void Refresh_Member(bool showInformation) override
    {
        // The flag is part of the recorded name, so a test can tell the two kinds of refresh
        // apart.
        calls << (showInformation ? QStringLiteral("Refresh_Member(shown)") : QStringLiteral("Refresh_Member"));
    }
    void Set_Line_Notes(const QString& note) override
    {
        calls << QStringLiteral("Set_Line_Notes");
        notes << note;
    }
    // The arguments are dropped; only the call itself can be checked.
    void Show_Shipping(const QString&, Currency) override { calls << QStringLiteral("Show_Shipping"); }
    void Show_Paid_Sale(const Paid_Sale& p) override
    {
        calls << QStringLiteral("Show_Paid_Sale");
        paid << p;
    }
    void Lock_Paid_Sale() override { calls << QStringLiteral("Lock_Paid_Sale"); }
    void Clear_Sale() override { calls << QStringLiteral("Clear_Sale"); }
    void Focus_Entry() override { calls << QStringLiteral("Focus_Entry"); }
    Line_Settings Sale_Line_Settings() const override { return {}; }
    QString Entry_Text() const override { return {}; }
    void Clear_Entry() override { calls << QStringLiteral("Clear_Entry"); }
    bool Add_Picked_Line(const Item_Record_Values&, const Picked_Line_Terms&) override
    {
        calls << QStringLiteral("Add_Picked_Line");
        // Returns false without touching the table, whatever item is passed.
        return false;
    }
    bool Add_No_Barcode_Line(No_Barcode_Values) override
    {
        calls << QStringLiteral("Add_No_Barcode_Line");
        return false;
    }
    bool Line_Command_Shown(Sale_Line_Command) const override { return true; }
    QList<int> Add_Returned_Lines(const QList<Order_Money_Line>&) override
    {
        calls << QStringLiteral("Add_Returned_Lines");
        return {};
    }
    // The reference points to the member below and is valid only while this window lives.
    const Sale_Model& Open_Sale_Model() const override { return model; }
    QStringList Salesman_Choices() const override { return {}; }
    bool Pinyin_Search_On() const override { return false; }
    QString Warehouse_Filter() const override { return {}; }
    bool Warehouse_Picked() const override { return false; }
    QList<int> Take_Back_Held_Lines(const QList<Order_Money_Line>&) override
    {
        calls << QStringLiteral("Take_Back_Held_Lines");
        return {};
    }
    Sale_Model model;
};
