#pragma once
#include <string>

class TControl;

// Saves a picture of a window (or a control) as a PNG file; true on success.
bool SaveScreenshot(TControl& control, const std::string& png_path);
