#pragma once
// "corvanex-vegetation grass": the grass data of the demo continent. argc and argv hold the
// arguments after the word "grass". Returns the process exit status.
int RunGrassData(int argc, char** argv);
