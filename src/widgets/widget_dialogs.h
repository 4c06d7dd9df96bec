#pragma once
// The widgets layer's side of the services that the widget-free core
// offers: the message boxes of the dialog service and the CSV file chooser.
// Installed when the program loads; installing again is harmless.
void Install_Widget_Services();
