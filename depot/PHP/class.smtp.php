<?php
// A small SMTP client for QuizMailer: plain or STARTTLS connections, optional AUTH LOGIN.
declare(strict_types=1);

class QuizSmtp
{
    private $stream = null;
    private string $error = '';

    public function getError(): string
    {
        return $this->error;
    }

    public function connect(string $host, int $port, int $timeout = 15): bool
    {
        $stream = @stream_socket_client('tcp://' . $host . ':' . $port, $errno, $errstr, $timeout);
        if ($stream === false) {
            return $this->fail('cannot connect: ' . $errstr);
        }
        stream_set_timeout($stream, $timeout);
        $this->stream = $stream;
        return $this->expect(220);
    }

    public function hello(string $domain): bool
    {
        return $this->command('EHLO ' . $domain, 250) || $this->command('HELO ' . $domain, 250);
    }

    // Switches the connection to TLS; needs the openssl extension.
    public function startTls(string $domain): bool
    {
        if (!function_exists('openssl_open')) {
            return $this->fail('TLS needs the openssl extension');
        }
        if (!$this->command('STARTTLS', 220)) {
            return false;
        }
        if (!@stream_socket_enable_crypto($this->stream, true, STREAM_CRYPTO_METHOD_TLS_CLIENT)) {
            return $this->fail('TLS handshake failed');
        }
        return $this->hello($domain);
    }

    public function login(string $user, string $password): bool
    {
        return $this->command('AUTH LOGIN', 334)
            && $this->command(base64_encode($user), 334)
            && $this->command(base64_encode($password), 235, true);
    }

    // $message holds the headers and the body, lines ending in CR LF.
    public function send(string $from, array $recipients, string $message): bool
    {
        if (!$this->command('MAIL FROM:<' . $from . '>', 250)) {
            return false;
        }
        foreach ($recipients as $to) {
            if (!$this->command('RCPT TO:<' . $to . '>', [250, 251])) {
                return false;
            }
        }
        if (!$this->command('DATA', 354)) {
            return false;
        }
        // Dot-stuffing: a line that starts with "." gets a second one.
        $data = preg_replace('/^\./m', '..', $message);
        return $this->command(rtrim($data, "\r\n") . "\r\n.", 250, true);
    }

    public function quit(): void
    {
        if ($this->stream !== null) {
            @fwrite($this->stream, "QUIT\r\n");
            @fclose($this->stream);
            $this->stream = null;
        }
    }

    private function fail(string $message): bool
    {
        $this->error = $message;
        return false;
    }

    private function command(string $line, $codes, bool $secret = false): bool
    {
        if ($this->stream === null || @fwrite($this->stream, $line . "\r\n") === false) {
            return $this->fail('connection lost');
        }
        return $this->expect($codes, $secret ? '(hidden)' : $line);
    }

    private function expect($codes, string $after = 'greeting'): bool
    {
        $reply = '';
        while (($line = @fgets($this->stream, 1024)) !== false) {
            $reply .= $line;
            if (strlen($line) < 4 || $line[3] !== '-') {
                break;
            }
        }
        $code = (int) substr($reply, 0, 3);
        if (!in_array($code, (array) $codes, true)) {
            $verb = strtok($after, ' ');
            return $this->fail('server refused ' . $verb . ': ' . trim($reply));
        }
        return true;
    }
}
