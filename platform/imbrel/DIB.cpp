// device-independent bitmaps
