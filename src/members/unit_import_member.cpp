/*
 * Gathers member data pasted column by column into a staging grid and writes the staged rows to
 * the member table. Two tables, the grid columns and the paste buttons, go to the base form's
 * Build in the constructor and are tied together by field names such as KA_HAO. The OK click asks
 * for confirmation, lets Write_Member_Import run off the window's thread, and hands the counts and
 * reasons to Import_Written. Open_Import_Member_Form brings the window up, through the main window
 * when there is one.
 */
#include "members/unit_import_member.h"
#include "core/document_send.h"

#include "members/member_import.h"
#include "members/unit_members.h"
#include "window_base/main_window_link.h"

#include "core/user_texts.h"
#include "core/dialogs.h"
#include "widgets/database_wait.h"

#include <QHBoxLayout>
#include <QPointer>

#include <memory>

Tform_import_member* form_import_member = nullptr;

CORVANE_MODULE_WINDOW(Tform_import_member, form_import_member, Import_Member_Entries)

namespace {

// The field names are what the paste buttons below give as their target, so a column renamed here
// needs the same change in importMemberButtons.
QList<Staging_Column> importMemberColumns()
{
    return {
        Staging_Text_Column("KA_HAO", "卡号", 0.08),
        Staging_Text_Column("MI_MA", "密码", 0.08),
        Staging_Text_Column("XING_MING", "姓名", 0.08),
        Staging_Text_Column("XING_BIE", "性别", 0.08),
        Staging_Text_Column("SHENG_RI", "生日", 0.08),
        Staging_Text_Column("LEI_XING", "类型", 0.08),
        Staging_Number_Column("ZHE_KOU_LV", "折扣率", 0.08),
        Staging_Number_Column("JI_FEN_BI", "积分比", 0.08, false),
        Staging_Number_Column("JI_FEN", "积分", 0.08),
        Staging_Text_Column("DIAN_HUA", "电话", 0.08),
        Staging_Text_Column("YOU_XIANG", "邮箱", 0.12),
        Staging_Text_Column("DI_ZHI", "地址", 0.12),
        Staging_Text_Column("KAI_KA_RI_QI", "开卡日期", 0.08),
        Staging_Text_Column("BEI_ZHU", "备注", 0.15),
    };
}

QList<Staging_Button> importMemberButtons()
{
    QList<Staging_Button> list{
        Paste_Button("BitBtn_KA_HAO", "1.导入卡号", "kahao", "卡号", "KA_HAO"),
        Paste_Button("BitBtn_KA_HAO1", "2.导入密码", "mima", "密码", "MI_MA", false),
        Paste_Button("BitBtn_XING_MING", "3.导入姓名", "xingming", "姓名", "XING_MING"),
        Paste_Button("BitBtn_XING_BIE", "4.导入性别", "xingbie", "性别", "XING_BIE"),
        Paste_Button("BitBtn_SHENG_RI", "5.导入生日", "shengri", "生日", "SHENG_RI"),
        Paste_Button("BitBtn_LEI_XING", "6.导入类型", "leixing", "类型", "LEI_XING"),
        Paste_Button("BitBtn_ZHE_KOU_LV", "7.导入折扣率", "zhekoulv", "折扣率", "ZHE_KOU_LV"),
        Paste_Button("BitBtn_ZHE_KOU_LV1", "8.导入积分比", "jifenbi", "积分比", "JI_FEN_BI", false),
        Paste_Button("BitBtn_JI_FEN", "9.导入积分", "jifen", "积分", "JI_FEN"),
        Paste_Button("BitBtn_DIAN_HUA", "10.导入电话", "dianhua", "电话", "DIAN_HUA"),
        Paste_Button("BitBtn_YOU_XIANG", "11.导入邮箱", "youxiang", "邮箱", "YOU_XIANG"),
        Paste_Button("BitBtn_DI_ZHI", "12.导入地址", "dizhi", "地址", "DI_ZHI"),
        Paste_Button("BitBtn_KAI_KA_RI_QI", "13.开卡日期", "kaikariqi", "开卡日期", "KAI_KA_RI_QI"),
        Paste_Button("BitBtn_KAI_KA_RI_QI1", "14.会员备注", "beizhu", "会员备注", "BEI_ZHU", false),
    };
    // Index 0 is the card button, the one the constructor's "请先导入卡号。" asks for; moving that entry
    // means moving this mark with it.
    list[0].first = true;
    return list;
}

} // namespace

Tform_import_member::Tform_import_member()
    : TImport_Staging_Form(QStringLiteral("form_import_member"), QStringLiteral("批量导入会员资料"),
                           QStringLiteral("huiyuanbiao"), QStringLiteral("请先导入卡号。"))
{
    Bottom_Options->addStretch();
    Build(importMemberColumns(), importMemberButtons());
    form_import_member = this;
}

Tform_import_member::~Tform_import_member()
{
    // Clears the global only while it still points here, so a window created later keeps its own
    // entry.
    if (form_import_member == this) form_import_member = nullptr;
}

void Tform_import_member::BitBtn_OKClick()
{
    if (!Import_Confirmed(QStringLiteral("要导入的会员资料为空。"))) return;
    // Off the window's thread, in one transaction; the cards checked
    // against the table inside it, so an import sent again adds nobody twice.
    auto written = std::make_shared<Member_Import_Result>();
    // Disabled while the write is waited for, so a second click cannot start the same import
    // again; a normal return and a DbError both enable it again.
    setEnabled(false);
    try {
        // The staged rows are held by the lambda itself and the result is shared with it, so
        // neither depends on this call still running.
        const bool ended = Run_Write_Waiting(
            [written, rows = Staged_Rows()](Connection& c) { *written = Write_Member_Import(c, rows); });
        setEnabled(true);
        // A wait given up ends here without reading the result; the outcome is not reported.
        if (!ended) return;
    } catch (const DbError& e) {
        setEnabled(true);
        // Nothing was written; the staged rows stay for another try.
        Show_Message(Document_Error_Text(e, QStringLiteral("导入失败，没有导入任何会员：")));
        return;
    }
    const Member_Import_Result& result = *written;
    // The member window may be closed, hence the check inside the callback. Two closing texts are
    // passed: with 117 added and 3 skipped the second reads "新增 117 个会员，3 行未导入".
    Import_Written(
        [] {
            if (!form_members) return;
            form_members->Reopen_List_Queries();
            form_members->Show_List();
        },
        result.skipped, result.reasons, QStringLiteral("导入完成：新增 %1 个会员。").arg(result.added),
        QStringLiteral("导入完成：新增 %1 个会员，%2 行未导入，原因见列表。").arg(result.added).arg(result.skipped));
}

void Open_Import_Member_Form()
{
    if (Main_Window_Link* main = Main_Window()) {
        main->Open_Import_Member_Form();
        return;
    }
    // A window shown on its own (no main window to host it).
    Tform_import_member* w = form_import_member;
    // An open window is reused. The cast gives null when no form was created or it has another
    // type, and then nothing is shown.
    if (!w) w = dynamic_cast<Tform_import_member*>(Create_Module_Form(QStringLiteral("form_import_member")));
    if (w) w->Bring_Forward();
}
