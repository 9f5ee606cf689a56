#!/usr/bin/env perl
# scripts/mutate.pl SEED IN OUT: writes IN with one to three random damages.
# perl mutate.pl -batch ...: see below.
use strict;
use warnings;
sub slurp {
  local $/;
  open(my $fh, '<:raw', $_[0]) or die "$_[0]: $!";
  my $t = <$fh>;
  close $fh;
  return defined $t ? $t : '';
}

sub spit {
  open(my $oh, '>:raw', $_[0]) or die "$_[0]: $!";
  print $oh $_[1];
  close $oh;
}

sub damaged {    # one to three damages
  my $t = shift;
  my $n = 1 + (rand() < 0.3 ? int(rand(3)) : 0);
  $t = mutate($t) for 1 .. $n;
  return $t;
}

my @nasty = ('1e400', '-1e400', '1e-400', '99999999999999999999', '-99999999999999999999',
  '4294967295', '4294967296', '18446744073709551616', '2147483648', '-2147483649', '-1', '-0',
  '0', 'nan', 'NaN', '-nan', 'inf', '-inf', 'Infinity', '1e308', '-1e308', '1.7976931348623157e308',
  '0x1p3', '0x10', '1e', '.', '-', '+', '+5', '1.0.0', '--1', '5e-324', ':', '#', '/', '(', ')',
  '%', 'b', 'pb', 'b99999999999', 'pb4294967296', 'Empty', 'NetDegree', 'terminal', 'End',
  'CoreRow', 'SubrowOrigin', 'STOR', 'FIXED', '', 'a' x 300, 'x' x 1100, 'n' x 100000);

sub lines { return split(/(?<=\n)/, $_[0]); }

sub tokspan {    # [start, length] of every token
  my @s;
  while ($_[0] =~ /[^ \t\r\n]+/g) { push @s, [$-[0], $+[0] - $-[0]]; }
  return @s;
}

sub mutate {
  my $t = shift;
  my $op = int(rand(17));
  my @l = lines($t);
  if ($op == 0) {    # cut short
    return substr($t, 0, int(rand(length($t) + 1)));
  } elsif ($op == 1 && @l) {    # lines dropped
    my $k = int(rand(@l));
    splice(@l, $k, 1 + (rand() < 0.3 ? int(rand(4)) : 0));
    return join('', @l);
  } elsif ($op == 2 && @l) {    # a line doubled or copied elsewhere
    my $k = int(rand(@l));
    my $line = $l[$k];
    $line .= "\n" unless $line =~ /\n$/;
    splice(@l, rand() < 0.5 ? $k : int(rand(@l + 1)), 0, $line);
    return join('', @l);
  } elsif ($op == 3 && @l > 1) {    # two lines swapped
    my ($a, $b) = (int(rand(@l)), int(rand(@l)));
    my $x = $l[$a];
    $l[$a] = $l[$b];
    $l[$b] = $x;
    return join('', @l);
  } elsif ($op == 4) {    # two tokens of one line swapped
    my @s = tokspan($t);
    return $t if @s < 2;
    my $k = int(rand(@s - 1));
    my ($a, $b) = ($s[$k], $s[$k + 1]);
    return substr($t, 0, $a->[0]) . substr($t, $b->[0], $b->[1])
      . substr($t, $a->[0] + $a->[1], $b->[0] - $a->[0] - $a->[1])
      . substr($t, $a->[0], $a->[1]) . substr($t, $b->[0] + $b->[1]);
  } elsif ($op <= 7) {    # a token replaced by a nasty one (numbers first)
    my @s = tokspan($t);
    return $t unless @s;
    my @num = grep { substr($t, $_->[0], $_->[1]) =~ /^-?[0-9]/ } @s;
    my $pick = (@num && rand() < 0.7) ? $num[int(rand(@num))] : $s[int(rand(@s))];
    my $v = $nasty[int(rand(@nasty))];
    return substr($t, 0, $pick->[0]) . $v . substr($t, $pick->[0] + $pick->[1]);
  } elsif ($op == 8) {    # a number made negative
    my @s = grep { substr($t, $_->[0], $_->[1]) =~ /^[0-9]/ } tokspan($t);
    return $t unless @s;
    my $pick = $s[int(rand(@s))];
    return substr($t, 0, $pick->[0]) . '-' . substr($t, $pick->[0]);
  } elsif ($op == 9) {    # empty, or only blank or comment lines
    my @e = ('', "\n", "   \n\n", "# nothing\n", "\r\n", "\0");
    return $e[int(rand(@e))];
  } elsif ($op == 10) {    # binary bytes written over or into the text
    my $n = 1 + int(rand(64));
    my $g = join('', map { chr(int(rand(256))) } 1 .. $n);
    my $at = int(rand(length($t) + 1));
    return rand() < 0.5 ? substr($t, 0, $at) . $g . substr($t, $at)
                        : substr($t, 0, $at) . $g . substr($t, $at + $n > length($t) ? length($t) : $at + $n);
  } elsif ($op == 11) {    # line ends: CR only, CR-LF, or no final one
    my $r = rand();
    if ($r < 0.4) { $t =~ s/\r?\n/\r/g; }
    elsif ($r < 0.7) { $t =~ s/\r?\n/\r\n/g; }
    else { $t =~ s/[\r\n]+$//; }
    return $t;
  } elsif ($op == 12) {    # a single byte changed, inserted or deleted
    return $t unless length $t;
    my $at = int(rand(length($t)));
    my @b = ("\0", "\r", "\n", ' ', "\t", ':', '#', '-', '9', '.', 'e', "\x80", "\xff");
    my $r = rand();
    return substr($t, 0, $at) . $b[int(rand(@b))] . substr($t, $at + ($r < 0.5 ? 1 : 0)) if $r < 0.8;
    return substr($t, 0, $at) . substr($t, $at + 1);
  } elsif ($op == 13) {    # a token dropped
    my @s = tokspan($t);
    return $t unless @s;
    my $pick = $s[int(rand(@s))];
    return substr($t, 0, $pick->[0]) . substr($t, $pick->[0] + $pick->[1]);
  } elsif ($op == 14) {    # a very long name or line
    my @s = tokspan($t);
    return $t unless @s;
    my $pick = $s[int(rand(@s))];
    my $len = (300, 1023, 1024, 1100, 5000, 200000)[int(rand(6))];
    return substr($t, 0, $pick->[0]) . substr($t, $pick->[0], $pick->[1]) . ('z' x $len)
      . substr($t, $pick->[0] + $pick->[1]);
  } elsif ($op == 15) {    # a count made large or small
    my @s = grep { substr($t, $_->[0], $_->[1]) =~ /^[0-9]+$/ } tokspan($t);
    return $t unless @s;
    my $pick = (rand() < 0.5) ? $s[0] : $s[int(rand(@s))];
    my $v = substr($t, $pick->[0], $pick->[1]);
    my @c = ($v + 1, $v - 1 < 0 ? 0 : $v - 1, $v * 2, 0, 1, 2, 100000000, 4294967295);
    return substr($t, 0, $pick->[0]) . $c[int(rand(@c))] . substr($t, $pick->[0] + $pick->[1]);
  } else {    # a random line's text moved to the end, with or without a line end
    return $t unless @l;
    my $k = int(rand(@l));
    my $x = splice(@l, $k, 1);
    $x =~ s/\n$// if rand() < 0.5;
    return join('', @l) . $x;
  }
}

if (@ARGV && $ARGV[0] eq '-batch') {
  # -batch SEEDDIR WORKDIR TARGET FIRST COUNT SEED VICTIM...: run directories
  # WORKDIR/TARGET-N, each the seed set (links) with one victim damaged;
  # writes "DIR N VICTIM" per run.
  my (undef, $sd, $wd, $target, $first, $count, $base, @victims) = @ARGV;
  opendir(my $dh, $sd) or die "$sd: $!";
  my @files = grep { !/^\./ } readdir($dh);
  closedir $dh;
  for my $n ($first .. $first + $count - 1) {
    my $rseed = $base * 1000003 + $n;
    srand($rseed);
    my $victim = $victims[$rseed % @victims];
    my $d = "$wd/$target-$n";
    mkdir($d) or die "$d: $!";
    for my $f (@files) {
      next if $f eq $victim;
      my $src = "$sd/$f";
      symlink(-l $src ? readlink($src) : $src, "$d/$f") or die "$d/$f: $!";
    }
    spit("$d/$victim", damaged(slurp("$sd/$victim")));
    print "$d $n $victim\n";
  }
} else {
  my ($seed, $in, $out) = @ARGV;
  srand($seed);
  spit($out, damaged(slurp($in)));
}
