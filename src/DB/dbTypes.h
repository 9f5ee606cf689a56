// One-byte classifications of the design database: library cells, placed
// cells, nets and library pins, built from LEF, DEF and LGC words.
#ifndef DB_DBTYPES_H
#define DB_DBTYPES_H

#include <cstdint>

// Class in bits 0-2, subclass in bits 3-5 (core or pad subclass).
class dbMasterCellType {
 public:
  enum MClass {
    COVER = 0,
    RING = 1,
    BLOCK = 2,
    CORE = 3,
    PAD = 4,
    ENDCAP = 5,
    EXTPIN = 6,
    MCUNKNOWN = 7
  };
  enum CoreSubClass {
    FLIPFLOP = 0,
    LATCH = 1,
    INVERTER = 2,
    BUFFER = 3,
    NAND = 4,
    NOR = 5,
    CoreUNKNOWN = 6
  };
  enum PadSubClass { INPUT = 0, OUTPUT = 1, INOUT = 2, POWER = 3, SPACER = 4, PadUNKNOWN = 5 };

  dbMasterCellType() = default;
  // ENDCAP is stored as PAD.
  dbMasterCellType(MClass mClass, unsigned subClass) {
    setClass(mClass);
    setSubClass(subClass);
  }
  // From the LEF class words (empty or null: not given).
  dbMasterCellType(const char* classWord, const char* subClassWord);

  MClass getClass() const { return static_cast<MClass>(_byte & 7u); }
  unsigned getSubClass() const { return (_byte >> 3) & 7u; }
  void setClass(MClass c) {
    if (c == ENDCAP) c = PAD;
    _byte = static_cast<std::uint8_t>((_byte & ~7u) | (unsigned(c) & 7u));
  }
  void setSubClass(unsigned s) {
    _byte = static_cast<std::uint8_t>((_byte & ~(7u << 3)) | ((s & 7u) << 3));
  }
  // Core masters only: the subclass from an LGC word; false (unchanged) for
  // any other class.
  bool setCoreClass(const char* word);

  bool isCore() const { return getClass() == CORE; }
  bool isPad() const { return getClass() == PAD; }
  bool isExtPin() const { return getClass() == EXTPIN; }
  std::uint8_t getByte() const { return _byte; }

  // Shared text buffer, overwritten by the next conversion.
  operator const char*() const;
  static char text[32];

 private:
  std::uint8_t _byte = MCUNKNOWN | (PadUNKNOWN << 3);
};

// Class in bits 0-2, subclass in bits 3-5; the top two bits are left alone.
class dbCellType {
 public:
  enum MClass { IO = 1, BLOCK = 2, CORE = 3, OTHER = 4, UNKNOWN = 5 };
  enum IOSubClass { PI = 0, PO = 1, PIO = 2, IOOTHER = 3, IOUNKNOWN = 4 };
  enum CoreSubClass { SC = 0, CC = 1, COREOTHER = 2 };

  MClass getClass() const { return static_cast<MClass>(_byte & 7u); }
  unsigned getSubClass() const { return (_byte >> 3) & 7u; }
  void setClass(unsigned c) { _byte = static_cast<std::uint8_t>((_byte & ~7u) | (c & 7u)); }
  void setSubClass(unsigned s) {
    _byte = static_cast<std::uint8_t>((_byte & ~(7u << 3)) | ((s & 7u) << 3));
  }
  bool isIO() const { return getClass() == IO; }
  bool isCore() const { return getClass() == CORE; }
  std::uint8_t getByte() const { return _byte; }

  operator const char*() const;
  static char text[32];

 private:
  std::uint8_t _byte = 0;
};

// Use in bits 0-2.
class dbNetType {
 public:
  enum Use { SIGNAL = 0, POWER = 1, GROUND = 2, CLOCK = 3, TIEOFF = 4, ANALOG = 5, UNKNOWN = 6 };

  dbNetType() = default;
  explicit dbNetType(Use u) { setUse(u); }
  // From a DEF USE word (empty or null: UNKNOWN).
  explicit dbNetType(const char* word);

  Use getUse() const { return static_cast<Use>(_byte & 7u); }
  void setUse(Use u) { _byte = static_cast<std::uint8_t>((_byte & ~7u) | (unsigned(u) & 7u)); }

  operator const char*() const;
  static char text[32];

 private:
  std::uint8_t _byte = UNKNOWN;
};

// Shape in bits 0-1, use in bits 2-4, direction in bits 5-7.
class dbMasterPinType {
 public:
  enum Dir {
    OUTPUT = 0,
    INPUT = 1,
    INOUT = 2,
    OUTPUT_TRISTATE = 3,
    FEEDTHROUGH = 4,
    DirUNKNOWN = 5
  };
  enum Use { SIGNAL = 0, ANALOG = 1, POWER = 2, GROUND = 3, CLOCK = 4, TIEOFF = 5, UseUNKNOWN = 6 };
  enum Shape { ABUTMENT = 0, FEEDTHRU = 1, RING = 2, ShapeUNKNOWN = 3 };

  dbMasterPinType() = default;
  dbMasterPinType(Dir d, Use u, Shape s) {
    setDir(d);
    setUse(u);
    setShape(s);
  }
  // From the LEF DIRECTION, USE and SHAPE words (empty or null: not given).
  dbMasterPinType(const char* direction, const char* use, const char* shape);

  Dir getDir() const { return static_cast<Dir>((_byte >> 5) & 7u); }
  Use getUse() const { return static_cast<Use>((_byte >> 2) & 7u); }
  Shape getShape() const { return static_cast<Shape>(_byte & 3u); }
  void setDir(Dir d) {
    _byte = static_cast<std::uint8_t>((_byte & ~(7u << 5)) | ((unsigned(d) & 7u) << 5));
  }
  void setUse(Use u) {
    _byte = static_cast<std::uint8_t>((_byte & ~(7u << 2)) | ((unsigned(u) & 7u) << 2));
  }
  void setShape(Shape s) { _byte = static_cast<std::uint8_t>((_byte & ~3u) | (unsigned(s) & 3u)); }

  // OUTPUT or OUTPUT TRISTATE.
  bool isDriving() const { return getDir() == OUTPUT || getDir() == OUTPUT_TRISTATE; }
  // OUTPUT, INOUT or OUTPUT TRISTATE.
  bool isOutputCapable() const { return isDriving() || getDir() == INOUT; }
  // INPUT or INOUT.
  bool isInputCapable() const { return getDir() == INPUT || getDir() == INOUT; }
  // Sort rank: drivers 0, INOUT 1, INPUT 2, the rest 3.
  unsigned dirRank() const {
    switch (getDir()) {
      case OUTPUT:
      case OUTPUT_TRISTATE:
        return 0;
      case INOUT:
        return 1;
      case INPUT:
        return 2;
      default:
        return 3;
    }
  }
  std::uint8_t getByte() const { return _byte; }

  operator const char*() const;
  // Room for the longest text, "OUTPUT TRISTATE UseUNKNOWN ShapeUNKNOWN ".
  static char text[41];

 private:
  std::uint8_t _byte = (DirUNKNOWN << 5) | (UseUNKNOWN << 2) | ShapeUNKNOWN;
};

#endif
