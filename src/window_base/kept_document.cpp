/*
 * Defines the notice for a save that stored the earlier kept values.
 */
#include "window_base/kept_document.h"

const QString Kept_Document_Sent_Text =
    QStringLiteral("上一次没有确定是否保存的单据已经按当时的内容保存。之后改动的内容还没有保存，请核对后再保存。");
