BENCH pl 1.0

a0 0 0 : FS
a1 7 10 : N
a2 14 20 : N
a3 21 30 : FS
a4 28 40 : N
a5 35 0 : N
a6 42 10 : FS
a7 30 20 : N /FIXED
a8 56 30 : N
a9 63 40 : FS
a10 70 0 : N
a11 77 10 : N
a12 84 20 : FS
a13 1 30 : N
a14 8 40 : N
a15 15 0 : FS
a16 22 10 : N
a17 29 20 : N
a18 36 30 : FS
a19 43 40 : N
a20 50 0 : N
a21 57 10 : FS
a22 64 20 : N
a23 71 30 : N
a24 78 40 : FS
a25 85 0 : N
a26 2 10 : N
a27 9 20 : FS
a28 16 30 : N
a29 23 40 : N
a30 30 0 : FS
a31 37 10 : N
a32 44 20 : N
a33 51 30 : FS
a34 58 40 : N
a35 65 0 : N
a36 72 10 : FS
a37 79 20 : N
a38 86 30 : N
a39 3 40 : FS
a40 10 0 : N
a41 17 10 : N
a42 24 20 : FS
a43 31 30 : N
a44 38 40 : N
a45 45 0 : FS
a46 52 10 : N
a47 59 20 : N
a48 66 30 : FS
a49 73 40 : N
p1 -10 -10 : N /FIXED
p2 100 20 : N /FIXED
p3 -50 80 : N /FIXED
p4 40 50 : N /FIXED
