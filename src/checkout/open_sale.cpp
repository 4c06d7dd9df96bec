/*
 * Holds the one installed payment window opener and finds the open sales window as an Open_Sale.
 */
#include "checkout/open_sale.h"

#include "window_base/module_form.h"

namespace {

Payment_Window_Opener& paymentWindowOpener()
{
    // Built on first use, so an opener can be installed even during static initialisation.
    static Payment_Window_Opener opener;
    return opener;
}

} // namespace

void Set_Payment_Window_Opener(Payment_Window_Opener opener) { paymentWindowOpener() = std::move(opener); }
const Payment_Window_Opener& Installed_Payment_Window_Opener() { return paymentWindowOpener(); }

Open_Sale* Open_Sale_Window() { return dynamic_cast<Open_Sale*>(Find_Module_Form(QStringLiteral("form_sales"))); }
