VESK pl 1.0

a0 0 0 : N
a1 0 0 : N
a2 0 0 : N
a3 0 0 : N
a4 0 0 : N
a5 0 0 : N
a6 0 0 : N
a7 0 0 : N
a8 0 0 : N
a9 0 0 : N
a10 0 0 : N
a11 0 0 : N
a12 0 0 : N
a13 0 0 : N
a14 0 0 : N
a15 0 0 : N
a16 0 0 : N
a17 0 0 : N
a18 0 0 : N
a19 0 0 : N
a20 0 0 : N
a21 0 0 : N
a22 0 0 : N
a23 0 0 : N
a24 0 0 : N
a25 0 0 : N
a26 0 0 : N
a27 0 0 : N
a28 0 0 : N
a29 0 0 : N
a30 0 0 : N
a31 0 0 : N
a32 0 0 : N
a33 0 0 : N
a34 0 0 : N
a35 0 0 : N
a36 0 0 : N
a37 0 0 : N
a38 0 0 : N
a39 0 0 : N
a40 0 0 : N
a41 0 0 : N
a42 0 0 : N
a43 0 0 : N
a44 0 0 : N
a45 0 0 : N
a46 0 0 : N
a47 0 0 : N
a48 0 0 : N
a49 0 0 : N
a50 0 0 : N
a51 0 0 : N
a52 0 0 : N
a53 0 0 : N
a54 0 0 : N
a55 0 0 : N
a56 0 0 : N
a57 0 0 : N
a58 0 0 : N
a59 0 0 : N
a60 0 0 : N
a61 0 0 : N
a62 0 0 : N
a63 0 0 : N
a64 0 0 : N
a65 0 0 : N
a66 0 0 : N
a67 0 0 : N
a68 0 0 : N
a69 0 0 : N
a70 0 0 : N
a71 0 0 : N
a72 0 0 : N
a73 0 0 : N
a74 0 0 : N
a75 0 0 : N
a76 0 0 : N
a77 0 0 : N
a78 0 0 : N
a79 0 0 : N
a80 0 0 : N
a81 0 0 : N
a82 0 0 : N
a83 0 0 : N
a84 0 0 : N
a85 0 0 : N
a86 0 0 : N
a87 0 0 : N
a88 0 0 : N
a89 0 0 : N
a90 0 0 : N
a91 0 0 : N
a92 0 0 : N
a93 0 0 : N
a94 0 0 : N
a95 0 0 : N
a96 0 0 : N
a97 0 0 : N
a98 0 0 : N
a99 0 0 : N
a100 0 0 : N
a101 0 0 : N
a102 0 0 : N
a103 0 0 : N
a104 0 0 : N
a105 0 0 : N
a106 0 0 : N
a107 0 0 : N
a108 0 0 : N
a109 0 0 : N
a110 0 0 : N
a111 0 0 : N
a112 0 0 : N
a113 0 0 : N
a114 0 0 : N
a115 0 0 : N
a116 0 0 : N
a117 0 0 : N
a118 0 0 : N
a119 0 0 : N
a120 0 0 : N
a121 0 0 : N
a122 0 0 : N
a123 0 0 : N
a124 0 0 : N
a125 0 0 : N
a126 0 0 : N
a127 0 0 : N
a128 0 0 : N
a129 0 0 : N
a130 0 0 : N
a131 0 0 : N
a132 0 0 : N
a133 0 0 : N
a134 0 0 : N
a135 0 0 : N
a136 0 0 : N
a137 0 0 : N
a138 0 0 : N
a139 0 0 : N
a140 0 0 : N
a141 0 0 : N
a142 0 0 : N
a143 0 0 : N
a144 0 0 : N
a145 0 0 : N
a146 0 0 : N
a147 0 0 : N
a148 0 0 : N
a149 0 0 : N
a150 0 0 : N
a151 0 0 : N
a152 0 0 : N
a153 0 0 : N
a154 0 0 : N
a155 0 0 : N
a156 0 0 : N
a157 0 0 : N
a158 0 0 : N
a159 0 0 : N
a160 0 0 : N
a161 0 0 : N
a162 0 0 : N
a163 0 0 : N
a164 0 0 : N
a165 0 0 : N
a166 0 0 : N
a167 0 0 : N
a168 0 0 : N
a169 0 0 : N
a170 0 0 : N
a171 0 0 : N
a172 0 0 : N
a173 0 0 : N
a174 0 0 : N
a175 0 0 : N
a176 0 0 : N
a177 0 0 : N
a178 0 0 : N
a179 0 0 : N
a180 0 0 : N
a181 0 0 : N
a182 0 0 : N
a183 0 0 : N
a184 0 0 : N
a185 0 0 : N
a186 0 0 : N
a187 0 0 : N
a188 0 0 : N
a189 0 0 : N
a190 0 0 : N
a191 0 0 : N
a192 0 0 : N
a193 0 0 : N
a194 0 0 : N
a195 0 0 : N
a196 0 0 : N
a197 0 0 : N
a198 0 0 : N
a199 0 0 : N
p1 8 -12 : N /FIXED
p2 25 -12 : N /FIXED
p3 42 -12 : N /FIXED
p4 60 -12 : N /FIXED
p5 77 -12 : N /FIXED
p6 94 -12 : N /FIXED
p7 111 -12 : N /FIXED
p8 128 -12 : N /FIXED
p9 145 -12 : N /FIXED
p10 156 6 : N /FIXED
p11 156 24 : N /FIXED
p12 156 41 : N /FIXED
p13 156 58 : N /FIXED
p14 156 75 : N /FIXED
p15 156 92 : N /FIXED
p16 156 109 : N /FIXED
p17 156 126 : N /FIXED
p18 156 144 : N /FIXED
p19 138 144 : N /FIXED
p20 121 144 : N /FIXED
p21 104 144 : N /FIXED
p22 87 144 : N /FIXED
p23 70 144 : N /FIXED
p24 53 144 : N /FIXED
p25 36 144 : N /FIXED
p26 18 144 : N /FIXED
p27 1 144 : N /FIXED
p28 -1 128 : N /FIXED
p29 -1 111 : N /FIXED
p30 -1 94 : N /FIXED
p31 -1 77 : N /FIXED
p32 -1 60 : N /FIXED
p33 -1 42 : N /FIXED
p34 -1 25 : N /FIXED
p35 -1 8 : N /FIXED
