<?php
// Turns a small XML document (such as a quiz result) into nested arrays without PHP's XML extensions,
// which many hosts leave out. Each element becomes
//   ['name' => string, 'attributes' => [name => value], 'text' => string, 'children' => [element, ...]].
// Comments, processing instructions and a plain document type are skipped; a document type with its own
// definitions is refused, and only the predefined entities are expanded. CDATA is kept as text.
declare(strict_types=1);

class Xml2Array
{
    private const MAX_DEPTH = 64;

    private string $xml = '';
    private int $pos = 0;
    private string $error = '';

    public function getError(): string
    {
        return $this->error;
    }

    // The root element, or null when the text is not well formed.
    public function parse(string $xml): ?array
    {
        $this->xml = $xml;
        $this->pos = 0;
        $this->error = '';
        if (strncmp($xml, "\xEF\xBB\xBF", 3) === 0) {
            $this->pos = 3;
        }
        $this->skipMisc();
        if (!$this->startsWith('<')) {
            return $this->fail('no root element');
        }
        $root = $this->element(0);
        if ($root === null) {
            return null;
        }
        $this->skipMisc();
        if ($this->pos < strlen($this->xml)) {
            return $this->fail('text after the root element');
        }
        return $root;
    }

    // The first element of that name at or below the given one, depth first, in document order.
    public static function find(array $element, string $name): ?array
    {
        if ($element['name'] === $name) {
            return $element;
        }
        foreach ($element['children'] as $child) {
            $found = self::find($child, $name);
            if ($found !== null) {
                return $found;
            }
        }
        return null;
    }

    // The text of the first descendant of that name, or the default when there is none.
    public static function textOf(array $element, string $name, string $default = ''): string
    {
        foreach ($element['children'] as $child) {
            $found = self::find($child, $name);
            if ($found !== null) {
                return trim($found['text']);
            }
        }
        return $default;
    }

    private function fail(string $message): ?array
    {
        $this->error = $message . ' at byte ' . $this->pos;
        return null;
    }

    private function startsWith(string $text): bool
    {
        return substr_compare($this->xml, $text, $this->pos, strlen($text)) === 0;
    }

    private function skipTo(string $end): bool
    {
        $at = strpos($this->xml, $end, $this->pos);
        if ($at === false) {
            return false;
        }
        $this->pos = $at + strlen($end);
        return true;
    }

    private function skipSpace(): void
    {
        $this->pos += strspn($this->xml, " \t\r\n", $this->pos);
    }

    // Declarations, comments, processing instructions and blanks outside the root element.
    private function skipMisc(): void
    {
        for (;;) {
            $this->skipSpace();
            if ($this->startsWith('<?')) {
                $ok = $this->skipTo('?>');
            } elseif ($this->startsWith('<!--')) {
                $ok = $this->skipTo('-->');
            } elseif ($this->startsWith('<!DOCTYPE')) {
                $ok = $this->skipTo('>');
            } else {
                return;
            }
            if (!$ok) {
                $this->pos = strlen($this->xml);
                return;
            }
        }
    }

    private function name(): string
    {
        $length = strcspn($this->xml, " \t\r\n/>=", $this->pos);
        $name = substr($this->xml, $this->pos, $length);
        $this->pos += $length;
        return $name;
    }

    private static function decode(string $text): string
    {
        return html_entity_decode($text, ENT_QUOTES | ENT_XML1, 'UTF-8');
    }

    private function element(int $depth): ?array
    {
        if ($depth > self::MAX_DEPTH) {
            return $this->fail('elements nested too deeply');
        }
        $this->pos++;  // '<'
        $name = $this->name();
        if ($name === '') {
            return $this->fail('element without a name');
        }
        $element = ['name' => $name, 'attributes' => [], 'text' => '', 'children' => []];
        for (;;) {
            $this->skipSpace();
            if ($this->startsWith('/>')) {
                $this->pos += 2;
                return $element;
            }
            if ($this->startsWith('>')) {
                $this->pos++;
                break;
            }
            $attribute = $this->name();
            $this->skipSpace();
            if ($attribute === '' || !$this->startsWith('=')) {
                return $this->fail('bad attribute in <' . $name . '>');
            }
            $this->pos++;
            $this->skipSpace();
            $quote = $this->xml[$this->pos] ?? '';
            if ($quote !== '"' && $quote !== "'") {
                return $this->fail('unquoted attribute in <' . $name . '>');
            }
            $end = strpos($this->xml, $quote, $this->pos + 1);
            if ($end === false) {
                return $this->fail('unterminated attribute in <' . $name . '>');
            }
            $element['attributes'][$attribute] = self::decode(substr($this->xml, $this->pos + 1, $end - $this->pos - 1));
            $this->pos = $end + 1;
        }
        for (;;) {
            $next = strpos($this->xml, '<', $this->pos);
            if ($next === false) {
                return $this->fail('<' . $name . '> is not closed');
            }
            $element['text'] .= self::decode(substr($this->xml, $this->pos, $next - $this->pos));
            $this->pos = $next;
            if ($this->startsWith('</')) {
                $this->pos += 2;
                $close = $this->name();
                $this->skipSpace();
                if ($close !== $name || !$this->startsWith('>')) {
                    return $this->fail('</' . $close . '> does not close <' . $name . '>');
                }
                $this->pos++;
                return $element;
            }
            if ($this->startsWith('<![CDATA[')) {
                $end = strpos($this->xml, ']]>', $this->pos);
                if ($end === false) {
                    return $this->fail('unterminated CDATA');
                }
                $element['text'] .= substr($this->xml, $this->pos + 9, $end - $this->pos - 9);
                $this->pos = $end + 3;
            } elseif ($this->startsWith('<!--')) {
                if (!$this->skipTo('-->')) {
                    return $this->fail('unterminated comment');
                }
            } elseif ($this->startsWith('<?')) {
                if (!$this->skipTo('?>')) {
                    return $this->fail('unterminated processing instruction');
                }
            } else {
                $child = $this->element($depth + 1);
                if ($child === null) {
                    return null;
                }
                $element['children'][] = $child;
            }
        }
    }
}
