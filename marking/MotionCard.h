#pragma once

// The motion card's four axes and its outputs and inputs, process-wide. InitMotionCard reads
// "MotorParam.ini" (sections MOTOR0..MOTOR3) into four new axes, then loads and starts the card;
// every failure shows its message and returns 0, leaving the axes in the table.

class CMpc08Axis;

int InitMotionCard();
// Axis 0..3, null otherwise or before InitMotionCard.
CMpc08Axis* GetAxis(int index);
// Writes every axis's parameters to "MotorParam.ini"; false when it cannot be written.
bool SaveMotorParams();
void FreeAxes();
// Output n (bit 0 for n <= 1, bit n-1 otherwise) on or off; 1 when the card took it.
int SetMotionOutput(int n, int on);
int GetMotionOutputs();
// The complement of the card's input byte (inputs are active low).
int ReadMotionInputs();
bool IsHomeSignal(int channel);
bool IsAxisDone(int channel);
int MoveTwoAxes(int ch1, int pulses1, int ch2, int pulses2);
