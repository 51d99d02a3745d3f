#pragma once
// "corvanex-vegetation forest": the forest data of the demo continent. argc and argv hold
// the arguments after the word "forest". Returns the process exit status.
int RunForestData(int argc, char** argv);
