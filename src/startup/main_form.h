#pragma once
#include "platform/ui/form.h"

class TForm1 : public TForm {
 public:
  TForm1();
  TImage Image1;
  TMemo Memo1;
  TBitBtn BitBtn1;
  TBitBtn BitBtn2;
  TBitBtn BitBtn3;

  void FormCreate();
  void FormClose();
  void BitBtn1Click();
  void BitBtn2Click();
};

extern TForm1* Form1;

// Draws the product logo into an image.
void DrawLogo(TImage& image);
