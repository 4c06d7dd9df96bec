#pragma once
// How busy the machine is: the number of runnable processes averaged over
// the last minute (the kernel's load average), or a negative number when the
// system does not tell.
double Machine_Load();
