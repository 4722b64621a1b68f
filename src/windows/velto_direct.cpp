#include "windows/velto_direct.h"

TVeltoDirect* VeltoDirect = nullptr;

TVeltoDirect::TVeltoDirect() : TForm("VeltoDirect", "Velto Direct") {
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetClientSize(597, 233);
  SetPosition(poScreenCenter);
}
