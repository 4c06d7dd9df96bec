#pragma once
// The check the sales window's tests run after every step: the grid's
// rows, read back, are the open sale's lines line for line, and every order
// box shows its term of the sale.
#include "sales/unit_sales.h"

#include <QString>

// Empty when they agree, else what differs first.
QString Sale_Rows_Disagreement(const Tform_sales& window);
