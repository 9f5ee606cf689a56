// Pull reader of the line-based layout text format (files begin with ";DRAV").
// Call dravRead(path) until it returns 0; after each record code read that
// record's fields with its getter. One file at a time, one thread.
//
// Name buffers: every getter that takes a name buffer writes at most
// DRAV_NAME_CAPACITY bytes into it (the name and its terminator). A longer
// name is consumed, reported on standard error, and gives 0 with an empty
// buffer.
#pragma once

#define DRAV_API __attribute__((visibility("default")))

#define DRAV_NAME_CAPACITY 1024

enum dravRecord {
  dravRECTANGLE = 1,
  dravPOLYGON = 2,
  dravCLF = 3,
  dravPATH = 4,
  dravCPD = 5,
  dravCPR = 6,
  dravCIRCLE = 7,
  dravSNAM = 8,
  dravTEXT = 9,
  dravATTR = 10,
  dravXCALL = 11,
  dravDETAIL = 12,
  dravDIAGNOSTIC = 13,
  dravSTRUCT = 14,
  dravCELL = 15,
  dravNAMES = 16,
  dravBOUNDARY = 17,
  dravLIB = 18,
  dravSYMBOLIC = 19,
  dravPORTS = 20,
  dravCONNECT = 21,
  dravDTEXT = 22,
  dravNAME = 23,
  dravPORT = 24,
  dravPREL = 25,
  dravDESIGNATED = 26,
  dravEQUIPOT = 27,
  dravEQUIV = 28,
  dravGROUND = 29,
  dravINOUT = 31,
  dravINPUT = 33,
  dravALL = 34,
  dravINTERNAL = 35,
  dravOUT = 36,
  dravOUTPUT = 37,
  dravUNDEF = 38,
  dravUNKNOWN = 39,
  dravOPEN_PAREN = 40,
  dravCLOSE_PAREN = 41,
  dravLOGIC_EQUIV = 42,
  dravPOWER = 43,
  dravFEEDTHRU = 44,
  dravPAD = 45,
  dravFIXED = 47,
  dravQUALIFIED = 49,
  dravRENAMED = 51,
  dravPULLUPDN = 52,
  dravIN = 53,
  dravGND = 54,
  dravBIDIRECTIONAL = 55,
  dravIO = 56
};

extern "C" {

// The next record's code; 0 at the end of the file (which is then closed) or
// when the file cannot be opened or is not of this format.
DRAV_API int dravRead(const char* path);
DRAV_API int dravReadRectangle(int* a, int* b, int* c, int* d, int* e);
// Coordinate lists: `capacity` counts integers; a longer list is consumed,
// reported, and gives count 0 and result 0.
DRAV_API int dravReadPoly(int* lead, int* count, int* coords, int capacity);
DRAV_API int dravReadClf(int* lead1, int* lead2, int* count, int* coords, int capacity);
DRAV_API int dravReadCircle(int* a, int* b, int* c, int* d);
DRAV_API int dravReadSignalName(int* a, int* b, int* c, int* d, int* e, char* name);
DRAV_API int dravReadInstance(int* a, int* b, int* c, int* d, int* e, int* f, int* g, char* name);
DRAV_API int dravReadName(int* code, char* name);
DRAV_API int dravReadLibName(char* name);
DRAV_API int dravReadCellName(char* name);
DRAV_API int dravReadAttrName(char* name);
DRAV_API int dravReadTextName(char* name);
}
