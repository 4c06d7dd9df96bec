#pragma once
// The layout of the barcodes a weighing scale prints, as the till settings
// hold it (the scale barcode settings of the settings window). Whatever
// reads a typed barcode decodes it with this layout (Decode_Scale_Barcode,
// sale_model/sale_rules.h): the sales window, returns, the item picker.
#include "sale_model/sale_rules.h"

// The scale barcodes' layout held by the settings.
Scale_Layout Scale_Layout_From_Settings();
