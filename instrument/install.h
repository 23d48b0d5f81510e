// install.h - the instrument tied into the main window.
//
// Once the main window is made and before it is shown: a palette file the
// command line named goes over the start-up palette (both layers and the
// picture take its colours, as "Load palette..." does), the picture gets its
// context menu (picture_menu.h), and the instrument becomes the window's run
// extension. The instrument must outlive the window's use of it.
#pragma once

class TForm1;
class TInstrument;

void InstallInstrument(TInstrument& instrument, TForm1& form);
